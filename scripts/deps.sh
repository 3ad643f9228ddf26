#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
# With --windows first, also those of the Windows cross build and its tests under
# Wine; any other arguments name further packages (the benchmarks name their own).
set -euo pipefail

windows=""
if [ "${1:-}" = "--windows" ]; then
    windows=yes
    shift
fi

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source juce-modules-source-data
    libgtest-dev libbenchmark-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxcomposite-dev libasound2-dev libcurl4-openssl-dev libxtst-dev
    xvfb xauth x11-utils
    "$@"
)
if [ -n "$windows" ]; then
    packages+=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
        wine wine64 libwine fonts-wine
        googletest dpkg-dev
    )
fi

# The Windows build fetches Debian source packages through apt, which needs the
# machine's package lists.
needLists=""
if [ -n "$windows" ] && [ -z "$(apt-get indextargets 'Origin: Debian' 2>/dev/null)" ]; then
    needLists=yes
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ -z "$needLists" ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
