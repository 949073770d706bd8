#!/usr/bin/env bash
# Installs what is missing, builds every target (Linux client, server, tests, Kestrava.exe) and
# runs every test: the unit and end-to-end tests (while the other three trees build beside them),
# then the unit tests again under ASan/UBSan with the Linux client's flood scenario
# (e2e.flood.linux), those of two threads under ThreadSanitizer, then each fuzz target for a few
# seconds (scripts/fuzz.sh runs them long). Each tree's tests start as soon as it is built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${KESTRAVA_JOBS:-$(nproc)}  # a shared machine may ask for fewer
# The main tree's tests mostly wait (on the client's frames and timers, on Wine, on the server),
# so more of them run at once than there are cores; KESTRAVA_TEST_JOBS overrides. The sanitizer
# and fuzz trees' tests compute, one core each.
main_tests=${KESTRAVA_TEST_JOBS:-$(( jobs < 4 ? 8 : 16 ))}
tests=$jobs
# Each build is a preset of CMakePresets.json: its folder, options, targets, test labels and the
# sanitizers' environment are written there once.
stage() {
  cmake --preset "$1"
  cmake --build --preset "$1" -j "$jobs"
}

stage main
# While the main tree's tests wait, the other three trees build on the cores they leave idle, at
# the lowest priority so that the scenarios' clients draw as fast as when they run alone; each
# tree's tests start once it is built, and the next tree builds in what they leave idle. The
# builds say on a pipe, in order, when each ended and how.
built_dir=$PWD/build/built
rm -rf "$built_dir" && mkdir -p "$built_dir"
mkfifo "$built_dir/ended"
(
  renice -n 19 -p "$BASHPID" >/dev/null
  for preset in asan tsan fuzz; do
    status=0
    stage "$preset" >"$built_dir/$preset.log" 2>&1 || status=$?
    echo "$preset $status"
    [ "$status" = 0 ] || exit "$status"
  done
) </dev/null >"$built_dir/ended" &
others=$!
# A failed stage ends the run at once: the builds still going end with it.
end_tree() {
  local child
  for child in $(pgrep -P "$1"); do end_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
trap 'end_tree "$others"' EXIT
exec 3<"$built_dir/ended"
# built PRESET: waits for the background build of PRESET to end, shows its output, and fails the
# run if it failed.
built() {
  local preset status
  read -r preset status <&3 || { echo "test.sh: the builds of the other trees ended before $1's"; exit 1; }
  cat "$built_dir/$preset.log"
  [ "$preset" = "$1" ] && [ "$status" = 0 ] || { echo "test.sh: building the $preset tree failed (above)"; exit 1; }
}
main_status=0
ctest --preset main -j "$main_tests" || main_status=$?
[ "$main_status" = 0 ] || { echo "test.sh: tests of build/main failed"; exit "$main_status"; }
built asan
ctest --preset asan -j "$tests"
built tsan
# Every process writes its reports to a file, so a race inside a kestrava-server child fails the run too.
reports=$PWD/build/tsan/tsan-reports
rm -rf "$reports" && mkdir -p "$reports"
# Mesa's llvmpipe rasterises on threads of its own, inside a library built without ThreadSanitizer,
# which then reports its fence mutexes being destroyed after their last unlock. With no rasteriser
# threads (LP_NUM_THREADS=0, set by the tsan test preset) Mesa draws on the calling thread and only the
# program's threads remain.
TSAN_OPTIONS="log_path=$reports/report second_deadlock_stack=1" ctest --preset tsan -j "$tests"
if compgen -G "$reports/*" >/dev/null; then
  cat "$reports"/*
  echo "test.sh: ThreadSanitizer reported the races above"
  exit 1
fi
built fuzz
wait "$others"
ctest --preset fuzz -j "$tests"
echo "test.sh: all tests passed"
