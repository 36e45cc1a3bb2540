#!/usr/bin/env bash
# Builds the Debian package from a build folder, lints it, installs it with dpkg into a scratch root,
# runs both programs from there (the editor headless, on a scratch HOME), removes it again and checks
# that the removal left no file behind.
#   scripts/check-deb.sh [BUILD]      default: build; exit 0 when every step passed, 77 when a tool is missing
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "check-deb: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="$build/velmora_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
# Brings the build and its package description up to date first (cpack itself does not reconfigure).
cmake --build "$build" --target desktop_files >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "check-deb: cpack did not write $deb"; exit 1; }
echo "check-deb: built $(basename "$deb")"

lintian --fail-on error --tag-display-limit 0 "$deb"
echo "check-deb: lintian reports no errors"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$scratch/home" "$scratch/start"
touch "$root/var/lib/dpkg/status"
# Everything but dpkg's own records, which the removal is allowed to change.
files() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
before=$(files)

# The scratch root has no other packages, so the library dependencies cannot be met there; the host's
# libraries serve the programs.
out=$(dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" 2>&1) ||
    { echo "$out"; echo "check-deb: dpkg could not install the package"; exit 1; }
[ -x "$root/usr/bin/velmora-convert" ] && [ -L "$root/usr/bin/velmora" ] || { echo "check-deb: programs missing"; exit 1; }

"$root/usr/bin/velmora-convert" --version | grep -qx "velmora-convert $version" ||
    { echo "check-deb: velmora-convert --version does not say $version"; exit 1; }
run_editor() {
    (cd "$scratch/start" && timeout 60 env -i HOME="$scratch/home" PATH=/usr/bin:/bin SDL_VIDEODRIVER=dummy \
        SDL_AUDIODRIVER=dummy VELMORA_NEWS_SERVER=127.0.0.1:9 "$root/usr/bin/velmora" "$@")
}
run_editor --version | grep -q '^Layout: *installed$' || { echo "check-deb: the editor is not in its installed layout"; exit 1; }
run_editor -create:probe || { echo "check-deb: the installed editor failed"; exit 1; }
[ -f "$scratch/home/.local/share/velmora/images/probe.vl" ] || { echo "check-deb: no image in the user's folder"; exit 1; }
[ -f "$scratch/home/.config/velmora/Velmora.cfg" ] || { echo "check-deb: no settings in the user's folder"; exit 1; }
echo "check-deb: both programs ran from the package"

out=$(dpkg --root="$root" --force-depends --force-not-root --log=/dev/null --purge velmora 2>&1) ||
    { echo "$out"; echo "check-deb: dpkg could not remove the package"; exit 1; }
after=$(files)
if [ "$before" != "$after" ]; then
    echo "check-deb: the removal left files behind:"
    diff <(echo "$before") <(echo "$after") | sed -n 's/^> //p'
    exit 1
fi
echo "check-deb: removal left nothing behind"
