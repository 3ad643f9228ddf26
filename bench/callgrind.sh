#!/usr/bin/env bash
# Counts, with valgrind's callgrind, the instructions each workload takes per second of audio
# (48 kHz stereo, N = 2048) and prints them beside the FFTW floor and Rubber Band's two engines,
# measured in the same run, as ratios to the floor. Instruction counts do not move with the
# machine's load, so two runs agree to within a fraction of a percent.
#
#   bench/callgrind.sh                 every mode
#   bench/callgrind.sh voice-up5 ...   only the named modes (see: build/bench/bench/cost_modes --list)
#
# Builds with the Release flags (build/bench) and installs what it lacks: valgrind, FFTW and
# Rubber Band are needed here only; the plug-in never links them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh valgrind libfftw3-dev librubberband-dev

build=${MARROWTIDE_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARROWTIDE_DEBUG_CHECKS=OFF > /dev/null
cmake --build "$build" --target cost_modes --parallel "$(nproc)" > /dev/null
program="$build/bench/cost_modes"

seconds=1
if [ $# -gt 0 ]; then modes=("$@"); else mapfile -t modes < <("$program" --list | cut -f1); fi

# Instructions that measuredAudio (the measured seconds alone) executed in one mode.
count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --collect-atstart=no \
        --toggle-collect=measuredAudio "$program" "$1" "$seconds" 2>&1 > /dev/null \
        | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

declare -A counted
for mode in "${modes[@]}"; do
    counted[$mode]=$(count "$mode")
done

# The floor is always counted: every other mode is given as a ratio to it.
floor=""
if "$program" --list | grep -q "^floor"; then
    [ -n "${counted[floor]:-}" ] || counted[floor]=$(count floor)
    floor=${counted[floor]}
fi

echo "Instructions per second of audio, $(date -u +%Y-%m-%d), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
printf "%-20s %14s %9s  %s\n" mode "M instr/s" "x floor" "what"
"$program" --list | while IFS=$'\t' read -r mode kind description; do
    [ -n "${counted[$mode]:-}" ] || continue
    millions=$(awk -v c="${counted[$mode]}" -v s="$seconds" 'BEGIN { printf "%.1f", c / s / 1e6 }')
    ratio="-"
    [ -n "$floor" ] && ratio=$(awk -v c="${counted[$mode]}" -v f="$floor" 'BEGIN { printf "%.2f", c / f }')
    printf "%-20s %14s %9s  %s\n" "$mode" "$millions" "$ratio" "$description"
done
