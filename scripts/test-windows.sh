#!/usr/bin/env bash
# Cross-builds the Windows VST3 module with MinGW-w64 (in build/windows, apart
# from the Linux build) and runs its tests under Wine on a virtual display:
# the host tests against the Windows module, its renders against the Linux
# module's, the editor's screenshot and the download's contents.
#
# The render comparison uses the Linux build (build/test, or
# MARROWTIDE_LINUX_BUILD), which scripts/test.sh has made by then; run alone,
# this script builds the parts of it that the comparison needs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh --windows

build=${MARROWTIDE_WINDOWS_BUILD:-build/windows}
linux=$(realpath -m "${MARROWTIDE_LINUX_BUILD:-build/test}")
jobs=${MARROWTIDE_JOBS:-$(nproc)}

if [ ! -x "$linux/tests/host/windows_render_comparison" ] || [ ! -x "$linux/tests/windows/platform_tables" ]; then
    cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWTIDE_DEBUG_CHECKS=ON
    cmake --build "$linux" --target windows_render_comparison platform_tables --parallel "$jobs"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
      -DMARROWTIDE_LINUX_BUILD="$linux"
# The Wine prefix's server outlives the programs by a few seconds; end it with the run.
cleanup() { WINEPREFIX="$root/$build/wine-prefix" wineserver -k 2>/dev/null || true; }
trap cleanup EXIT

# The Wine prefix is made while the build runs, at the lowest priority: it spends most of its
# time waiting for Wine's own start-up, which the tests would otherwise wait for first.
nice -n 19 "$build/wine-run.sh" &
prefix=$!

# Only what the Windows tests use: the module, the download, the host tests, the render tool and
# the table fingerprint.
cmake --build "$build" --target Marrowtide_VST3 marrowtide_windows_package host_tests marrowtide-render \
      platform_tables \
      --parallel "$jobs"
# A prefix that failed here is made again by the first test, which then reports why.
wait "$prefix" || echo "The Wine prefix was not made beside the build; the tests make it" >&2

cd "$build"
display="$root/scripts/with-display.sh"
if ! "$display" ctest --output-on-failure --timeout 900 -j "$jobs"; then
    "$display" ctest --rerun-failed --output-on-failure --timeout 900 -V || true
    exit 1
fi
