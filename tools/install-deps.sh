#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(
    cmake make g++ pkg-config
    g++-mingw-w64-i686 binutils-mingw-w64-i686
    liblief-dev libunicorn-dev libcapstone-dev libpng-dev libcli11-dev nlohmann-json3-dev
    libgtest-dev libbenchmark-dev
    # The release zip, and the zip and hash libraries its test reads it with.
    zip libzip-dev libssl-dev
    # The emulated 32-bit PC in which the Windows test runs gaugehost.exe under Wine.
    qemu-system-x86 mmdebstrap e2fsprogs kmod cpio gzip util-linux
    # qemu-img: the overlays of the PC's saved state and of each run restored from it.
    qemu-utils
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
