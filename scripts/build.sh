#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the render tool (Release, in
# build/release), installs Marrowtide.vst3 for this user in ~/.vst3 (where Linux
# VST3 hosts look), and renders a short demo through it 5 semitones up.
#
# scripts/build.sh --windows instead cross-builds the Windows module with
# MinGW-w64 (in build/windows) and packs it with the render tool, a README and
# the licence texts of the project and of the libraries inside it as
# build/windows/Marrowtide-<version>-windows-x64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--windows" ]; then
    scripts/deps.sh --windows
    cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake
    cmake --build build/windows --target marrowtide_windows_package --parallel "$(nproc)"
    echo "The Windows download: $(ls build/windows/Marrowtide-*-windows-x64.zip)"
    echo "Unpack it and copy Marrowtide.vst3 into C:\\Program Files\\Common Files\\VST3"
    exit 0
fi

scripts/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target Marrowtide_VST3 marrowtide-render --parallel "$(nproc)"

bundle="$build/plugin/Marrowtide_artefacts/Release/VST3/Marrowtide.vst3"
installDir="$HOME/.vst3"
mkdir -p "$installDir"
# Copy beside the old bundle first, so a failed copy leaves the old one working.
rm -rf "$installDir/.Marrowtide.vst3.new"
cp -R "$bundle" "$installDir/.Marrowtide.vst3.new"
rm -rf "$installDir/Marrowtide.vst3"
mv "$installDir/.Marrowtide.vst3.new" "$installDir/Marrowtide.vst3"
echo "Installed the plug-in: $installDir/Marrowtide.vst3"

# The demo through the installed plug-in: the main wheel at +5 semitones of its
# 12-semitone range (range choice 3), (0.9166667 - 0.5) x 12 = +5.
demo="$PWD/$build/marrowtide-demo-up5.wav"
"$build/tools/render/marrowtide-render" --plugin "$installDir/Marrowtide.vst3" \
    mainRange=3 mainWheelPar=0.9166667 -o "$demo"
echo "The demo, shifted up 5 semitones, is in $demo"
