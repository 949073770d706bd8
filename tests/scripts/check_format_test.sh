#!/usr/bin/env bash
# check-format.sh judges the tree as it stands: a new file nobody has staged is checked, a tracked
# file deleted but not staged is not asked for, and build/ is never looked at. Runs the script on a
# scratch copy: a git repository with the project's .clang-format and three small files.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/build"
cp "$source_dir/scripts/check-format.sh" "$scratch/scripts/"
cp "$source_dir/.clang-format" "$scratch/"
cd "$scratch"
git init -q .
printf 'int Tracked();\n' >tracked.h
printf 'int Removed();\n' >removed.h
git add tracked.h removed.h
git -c user.name=t -c user.email=t@t commit -qm fixture

fail() { echo "check_format_test: $*"; exit 1; }
bash scripts/check-format.sh >out.txt 2>&1 || fail "a formatted tree is refused: $(cat out.txt)"
rm removed.h
printf 'int   Built ( ) ;\n' >build/generated.h
bash scripts/check-format.sh >out.txt 2>&1 || fail "a deleted file or build/ was checked: $(cat out.txt)"
grep -q '1 files' out.txt || fail "expected one file checked: $(cat out.txt)"
printf 'int   Fresh ( ) ;\n' >fresh.cpp
if bash scripts/check-format.sh >out.txt 2>&1; then fail "an untracked misformatted file passed: $(cat out.txt)"; fi
grep -q 'differs from .clang-format: fresh.cpp' out.txt || fail "the new file is not named: $(cat out.txt)"
bash scripts/check-format.sh --fix
bash scripts/check-format.sh >out.txt 2>&1 || fail "--fix left the new file as it was: $(cat out.txt)"
echo "check_format_test: PASS"
