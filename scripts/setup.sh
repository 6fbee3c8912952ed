#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vantuna need.
set -euo pipefail
packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
    libsqlite3-dev libmpg123-dev libgtest-dev libgmock-dev
    mp3info poppler-utils mpg123 tidy sqlite3 xorriso fuseiso
    # The clang build and the fuzz targets (scripts/fuzz.sh): libFuzzer and the sanitizer
    # runtimes are in libclang-rt-14-dev, which clang-14 only recommends.
    clang-14 libclang-rt-14-dev ninja-build
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
