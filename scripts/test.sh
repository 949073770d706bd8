#!/usr/bin/env bash
# Installs what is missing, builds every target (Linux client, server, tests, Kestrava.exe) and
# runs every test: the unit and end-to-end tests, then the unit tests again under ASan/UBSan, those
# of two threads under ThreadSanitizer, then each fuzz target for a few seconds (scripts/fuzz.sh
# runs them long).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${KESTRAVA_JOBS:-$(nproc)}  # a shared machine may ask for fewer
cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/main -j "$jobs"
(cd build/main && ctest --output-on-failure -j "$(( jobs < 8 ? jobs : 8 ))")

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRAVA_SANITIZE=ON -DKESTRAVA_E2E=OFF -DKESTRAVA_WIN32=OFF
cmake --build build/asan -j "$jobs" --target kestrava_tests
(cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
   ctest --output-on-failure -L unit -j "$(( jobs < 8 ? jobs : 8 ))")
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVA_TSAN=ON -DKESTRAVA_E2E=OFF -DKESTRAVA_WIN32=OFF
cmake --build build/tsan -j "$jobs" --target kestrava_tests
# Every process writes its reports to a file, so a race inside a kestrava-server child fails the run too.
reports=$PWD/build/tsan/tsan-reports
rm -rf "$reports" && mkdir -p "$reports"
# Mesa's llvmpipe rasterises on threads of its own, inside a library built without ThreadSanitizer,
# which then reports its fence mutexes being destroyed after their last unlock. With no rasteriser
# threads (LP_NUM_THREADS=0) Mesa draws on the calling thread and only the program's threads remain.
(cd build/tsan && LP_NUM_THREADS=0 TSAN_OPTIONS="log_path=$reports/report second_deadlock_stack=1" \
   ctest --output-on-failure -L tsan -j "$(( jobs < 8 ? jobs : 8 ))")
if compgen -G "$reports/*" >/dev/null; then
  cat "$reports"/*
  echo "test.sh: ThreadSanitizer reported the races above"
  exit 1
fi
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVA_FUZZ=ON \
  -DKESTRAVA_E2E=OFF -DKESTRAVA_WIN32=OFF
cmake --build build/fuzz -j "$jobs"
(cd build/fuzz && ctest --output-on-failure -L fuzz -j "$(( jobs < 8 ? jobs : 8 ))")
echo "test.sh: all tests passed"
