#!/usr/bin/env bash
# The tests again under the sanitizers, each build with JUCE's debug checks on:
#   1. every test under AddressSanitizer + UndefinedBehaviorSanitizer (any report
#      ends the test that caused it), in build/asan;
#   2. the two concurrency tests under ThreadSanitizer, in build/tsan: the built
#      bundle through JUCE's VST3 hosting, and the processor with its editor in
#      one process.
# Only the targets these runs need are built. The ThreadSanitizer suppressions in
# tests/sanitizers/ name JUCE's own code only, never ours.
# Called by scripts/test.sh; runs on its own too. Arguments name the stages to
# run, "thread" and/or "address" (both when none are named), in that order.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh

jobs=${MARROWTIDE_JOBS:-$(nproc)}
display="$root/scripts/with-display.sh"
configure() {
    local build=$1
    shift
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWTIDE_DEBUG_CHECKS=ON "$@"
}
failed=0

# --- AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite ----------
addressStage() {
    SECONDS=0
    asan=${MARROWTIDE_ASAN_BUILD:-build/asan}
    configure "$asan" -DMARROWTIDE_SANITIZE=address,undefined
    cmake --build "$asan" --target dsp_tests processor_tests editor_tests editor_thread_tests host_tests \
        host_concurrency_tests --parallel "$jobs"

    export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    export UBSAN_OPTIONS="print_stacktrace=1"
    if ! (cd "$asan" && "$display" ctest --output-on-failure --timeout 900 -j "$jobs"); then
        (cd "$asan" && "$display" ctest --rerun-failed --output-on-failure --timeout 900 -V) || true
        failed=1
    fi
    echo "AddressSanitizer + UndefinedBehaviorSanitizer stage: ${SECONDS} s"
}

# --- ThreadSanitizer: audio, automation, state and editor threads together -----
threadStage() {
    SECONDS=0
    tsan=${MARROWTIDE_TSAN_BUILD:-build/tsan}
    # Listed by ctest, not straight after the link, so that these executables
    # only ever run under the address-space setting below.
    configure "$tsan" -DMARROWTIDE_SANITIZE=thread -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
    cmake --build "$tsan" --target host_concurrency_tests editor_thread_tests --parallel "$jobs"

    # Kernels that randomise mmap more widely than GCC 12's ThreadSanitizer expects
    # stop it at start-up ("unexpected memory mapping"); without address-space
    # randomisation for these runs its shadow memory always fits.
    export TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan-juce.supp:second_deadlock_stack=1:history_size=4"
    tsanRun() { setarch "$(uname -m)" -R "$display" "$@"; }
    tsanRun "$tsan/tests/host/host_concurrency_tests" || failed=1
    tsanRun "$tsan/tests/editor/editor_thread_tests" || failed=1
    echo "ThreadSanitizer stage: ${SECONDS} s"
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(thread address)
for stage in "${stages[@]}"; do
    case $stage in
        address) addressStage ;;
        thread) threadStage ;;
        *) echo "unknown sanitizer stage: $stage (address or thread)" >&2; exit 2 ;;
    esac
done
exit $failed
