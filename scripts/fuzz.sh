#!/usr/bin/env bash
# Builds the fuzz tree (build/fuzz: clang, libFuzzer, ASan, UBSan), makes the seeds and runs every
# fuzz target for SECONDS (default 600), FUZZ_JOBS at a time (default 4). Prints one line per
# target: executions, coverage and features. Exits non-zero if any target found a fault; the
# inputs are then in build/fuzz/fuzz-crashes/.
# usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=${FUZZ_JOBS:-4}
build=build/fuzz

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null  # build/fuzz, as CMakePresets.json describes it
cmake --build --preset fuzz -j "$jobs"
bash scripts/fuzz-seeds.sh "$build" "$build/fuzz-seeds"

targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)
results=$(mktemp)
trap 'rm -f "$results"' EXIT
# xargs runs them side by side and keeps going; a failed target makes its exit status 123.
status=0
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash tests/fuzz/run_target.sh "$build" {} "$seconds" >>"$results" || status=$?
sort "$results"
[ "$status" -eq 0 ] && echo "fuzz.sh: $(wc -l <"$results") targets, no faults found" || echo "fuzz.sh: faults found"
exit "$status"
