#!/usr/bin/env bash
# Makes the seed inputs of the fuzz targets: kestrava-server's own messages (recorded by
# make_fuzz_seeds, which logs in to a server started here) and copies of the test fixtures.
# usage: fuzz-seeds.sh BUILD OUTPUT_FOLDER   (BUILD is the fuzz tree)
set -euo pipefail
build=$1 out=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out"
log=$(mktemp)
"$build/kestrava-server" --listen 127.0.0.1 --port 0 --stars 300 --keepalive-ms 0 --log "$log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$log"' EXIT
port=
for _ in $(seq 1 600); do
  port=$(sed -n 's/^[^ ]* [^ ]* listening .*:\([0-9]*\)$/\1/p' "$log")  # after the time and the peer
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$log"; echo "fuzz-seeds: kestrava-server ended"; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "fuzz-seeds: kestrava-server did not start listening"; exit 1; }
"$build/tests/fuzz/make_fuzz_seeds" "$port" "$out"

mkdir -p "$out/fuzz_bitmap_loaders" "$out/fuzz_inflate"
cp "$source_dir"/tests/fixtures/bitmaps/*.bmp "$out/fuzz_bitmap_loaders/"
cp "$source_dir"/tests/fixtures/inflate/*.zz "$out/fuzz_inflate/"
# A few of the pictures the build draws, the smallest ones, when the tree has drawn them.
if [ -d "$build/res" ]; then
  find "$build/res" -name '*.bmp' -size -40k | head -4 | while read -r picture; do
    cp "$picture" "$out/fuzz_bitmap_loaders/res-$(basename "$picture")"
  done
fi
echo "fuzz-seeds: $(find "$out" -type f | wc -l) seeds in $out"
