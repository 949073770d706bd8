#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from .clang-format, naming each one; with --fix it
# rewrites them instead. Run by the test command (ctest's format.tree). The files are the tree's as
# they stand: tracked ones still on disk and new ones not yet staged, never what build/ holds.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)"; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "check-format: not a git checkout"; exit 1; }
# --others --exclude-standard adds the untracked files .gitignore does not name; a tracked file
# deleted but not yet staged is gone from the tree and is skipped.
mapfile -t files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
    tr '\0' '\n' | grep -v '^build/' | sort -u | while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done)
[ "${#files[@]}" -gt 0 ] || { echo "check-format: no C++ files found (not a git checkout?)"; exit 1; }
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
differ=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if [ "${#differ[@]}" -gt 0 ]; then
    printf 'check-format: differs from .clang-format: %s\n' "${differ[@]}"
    echo "check-format: ${#differ[@]} of ${#files[@]} files; bash scripts/check-format.sh --fix rewrites them"
    exit 1
fi
echo "check-format: ${#files[@]} files as .clang-format lays them out"
