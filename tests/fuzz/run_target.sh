#!/usr/bin/env bash
# Runs one fuzz target for SECONDS on its seeds and its growing corpus, then prints one line:
# executions, coverage (edges) and features. A crash, leak or failed check fails it; the input
# that did it is kept in BUILD/fuzz-crashes/.
# usage: run_target.sh BUILD TARGET SECONDS
set -euo pipefail
build=$(cd "$1" && pwd) target=$2 seconds=$3  # absolute: most targets work in a scratch folder
seeds=${FUZZ_SEEDS:-$build/fuzz-seeds}/$target
corpus=$build/fuzz-corpus/$target
crashes=$build/fuzz-crashes
log=$build/fuzz-logs/$target.log
mkdir -p "$corpus" "$crashes" "$(dirname "$log")" "$seeds"

# The corpus folder comes first: libFuzzer adds what it finds there, never to the seeds.
status=0
"$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 -rss_limit_mb=3072 \
    -artifact_prefix="$crashes/$target-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
# The last status line ("#N REDUCE cov: C ft: F ...") holds the coverage reached.
status_line=$(grep -E '^#[0-9]+[[:space:]].* cov: ' "$log" | tail -1 || true)
cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status_line")
ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status_line")
if [ "$status" -ne 0 ] || [ -z "$execs" ]; then
  tail -60 "$log"
  echo "$target: FAILED (exit $status); the log is $log, a faulty input is kept in $crashes/"
  exit 1
fi
echo "$target: ${execs} executions in ${seconds} s, coverage ${cov:-?} edges, ${ft:-?} features"
