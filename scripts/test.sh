#!/usr/bin/env bash
# Installs what is missing, builds everything with JUCE's debug checks on, and
# runs every test (the GUI and host tests under a virtual X display); then the
# Windows module's stage (scripts/test-windows.sh), and the same tests under the
# sanitizers (scripts/test-sanitizers.sh) unless MARROWTIDE_SKIP_SANITIZERS=1
# asks for the plain and Windows runs alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
SECONDS=0
# Every stage's packages at once (the Windows stage's too): one apt session on a
# fresh machine, not a second one when that stage starts.
scripts/deps.sh --windows
echo "Packages: ${SECONDS} s"
SECONDS=0

build=${MARROWTIDE_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWTIDE_DEBUG_CHECKS=ON
cmake --build "$build" --parallel "$(nproc)"

# A failing test is run once more on its own with full output, so a flaky one
# shows itself; the run fails either way.
cd "$build"
display="$root/scripts/with-display.sh"
failed=0
if ! "$display" ctest --output-on-failure --timeout 900 -j "$(nproc)"; then
    "$display" ctest --rerun-failed --output-on-failure --timeout 900 -V || true
    failed=1
fi
echo "Linux stage: ${SECONDS} s"
SECONDS=0

# The Windows module: cross-built in its own tree and tested under Wine, its
# renders compared with this Linux build's.
cd "$root"
MARROWTIDE_LINUX_BUILD="$(realpath -m "$build")" scripts/test-windows.sh || failed=1
echo "Windows stage: ${SECONDS} s"

if [ "${MARROWTIDE_SKIP_SANITIZERS:-0}" != 1 ]; then
    scripts/test-sanitizers.sh || failed=1
fi
exit $failed
