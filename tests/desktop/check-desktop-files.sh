#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs the desktop's own validators over what it installed:
# the menu entry, the AppStream metadata, the file types (compiled into a MIME database and asked for a
# .vl and an .ans file), the manual pages and the bash completion of velmora-convert.
#   check-desktop-files.sh BUILD      exit 0 when all are clean, 77 when a validator is not installed
set -euo pipefail
build=$1
for tool in desktop-file-validate appstreamcli update-mime-database xmllint man; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
fail() { echo "FAIL: $*"; exit 1; }

desktop="$prefix/share/applications/org.velmora.Velmora.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=velmora %F' "$desktop" || fail "the menu entry does not hand the files to velmora"

metainfo="$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata does not name version $version"

xmllint --noout "$prefix/share/mime/packages/velmora.xml" || fail "the MIME package is no XML"
XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" || fail "update-mime-database"
grep -qx 'application/x-velmora-image:\*.vl' "$prefix/share/mime/globs" || fail "*.vl is not in the MIME globs"
grep -qx 'text/x-ansi:\*.ans' "$prefix/share/mime/globs" || fail "*.ans is not in the MIME globs"
for type in application/x-velmora-image text/x-ansi; do
    grep -q "MimeType=.*$type;" "$desktop" || fail "the menu entry does not open $type"
done

for page in velmora velmora-convert velmora-server; do
    file="$prefix/share/man/man1/$page.1.gz"
    [ -f "$file" ] || fail "no manual page $page(1)"
    zcat "$file" | head -1 | grep -q "\"Velmora $version\"" || fail "$page(1) does not name version $version"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page(1): $warnings"
done

for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/velmora.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
done

completion="$prefix/share/bash-completion/completions/velmora-convert"
got=$(bash -c 'shopt -s extglob; source "$1"; COMP_WORDS=(velmora-convert --to bb); COMP_CWORD=2
    _velmora_convert; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$got" = bbcode ] || fail "completion of --to bb gave '$got'"
got=$(bash -c 'shopt -s extglob; source "$1"; COMP_WORDS=(velmora-convert --out); COMP_CWORD=1
    _velmora_convert; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$got" = --out-dir ] || fail "completion of --out gave '$got'"
echo "desktop files clean"
