#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the real-window checks and the fuzz harnesses need.
# As root it runs apt-get itself; otherwise it prints the exact command to run.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-net-dev
    libphysfs-dev zlib1g-dev libpng-dev libisal-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libxml2-dev nlohmann-json3-dev
    libboost-dev python3-websockets
    xvfb xdotool xclip x11-apps x11-xkb-utils
    console-setup-linux
    ansilove libvterm-dev
    clang-14 libclang-rt-14-dev
    desktop-file-utils appstream shared-mime-info libxml2-utils man-db lintian dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
