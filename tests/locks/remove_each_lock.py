#!/usr/bin/env python3
"""Takes each lock of the product out, one at a time, and checks that clang then refuses the file.

For every source file that the clang build compiles with the lock checks on (its
compile_commands.json), each line that takes a lock (a LockGuard, a UniqueLock, or a std guard of a
Mutex) is removed in a copy of the file, which is compiled with the file's own flags and
-fsyntax-only. A copy that still compiles is a lock that guards something the compiler cannot see:
the check fails and names it. Each unchanged file must compile, so a refusal is the missing lock's.

Usage: remove_each_lock.py BUILD_DIR SOURCE_DIR
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

LOCK_LINE = re.compile(
    r"^\s*(LockGuard|UniqueLock|std::(unique_lock|lock_guard|scoped_lock)(<[\w:]+>)?)\s+\w+\s*[({][^;]*[)}];\s*(//.*)?$"
)
REFUSAL = "requires holding"


def syntax_command(entry):
    """The entry's compiler and flags, reading the source from stdin and writing nothing."""
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a == entry["file"] or a.endswith(os.path.basename(entry["file"])):
            continue
        kept.append(a)
    return kept + ["-fsyntax-only", "-x", "c++", "-"]


def used_by_name(line, err):
    """A guard that later lines use by name (a wait, an early unlock) cannot go without them."""
    m = re.match(r"^\s*[\w:<>]+\s+(\w+)", line)
    return m is not None and f"undeclared identifier '{m.group(1)}'" in err


def compiles(command, text, cwd):
    run = subprocess.run(command, input=text, capture_output=True, text=True, cwd=cwd)
    return run.returncode == 0, run.stderr


def check_file(entry, source_dir):
    path = entry["file"]
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    command = syntax_command(entry)
    # The copy is read from stdin, so its own folder's quoted includes come from -I flags alone.
    command.insert(1, "-I" + os.path.dirname(path))
    ok, err = compiles(command, "\n".join(lines), entry["directory"])
    rel = os.path.relpath(path, source_dir)
    if not ok:
        return [f"{rel}: does not compile unchanged, so no refusal below can be told apart:\n{err[-2000:]}"], 0
    problems, tried = [], 0
    for n, line in enumerate(lines):
        if not LOCK_LINE.match(line):
            continue
        tried += 1
        mutated = lines[:n] + [""] + lines[n + 1 :]
        ok, err = compiles(command, "\n".join(mutated), entry["directory"])
        if ok:
            problems.append(f"{rel}:{n + 1}: still compiles without `{line.strip()}`")
        elif REFUSAL not in err and not used_by_name(line, err):
            problems.append(f"{rel}:{n + 1}: without `{line.strip()}` it fails for another reason:\n{err[-1500:]}")
    return problems, tried


def main():
    build_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    db = os.path.join(build_dir, "compile_commands.json")
    if not os.path.exists(db):
        print(f"FAIL: {db} is missing; configure the clang build with CMAKE_EXPORT_COMPILE_COMMANDS=ON")
        return 1
    with open(db, encoding="utf-8") as f:
        entries = [e for e in json.load(f) if "-Werror=thread-safety" in e.get("command", " ".join(e.get("arguments", [])))]
    entries = [e for e in entries if not os.path.relpath(e["file"], source_dir).startswith(("tests/", "bench/"))]
    if not entries:
        print("FAIL: no file of the build is compiled with -Werror=thread-safety (is this the clang build?)")
        return 1
    problems, tried = [], 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for found, count in pool.map(lambda e: check_file(e, source_dir), entries):
            problems += found
            tried += count
    if tried == 0:
        print("FAIL: no lock was found to take out; the pattern of a lock line no longer matches the code")
        return 1
    for p in problems:
        print("FAIL:", p)
    print(f"{tried} locks taken out one at a time in {len(entries)} files; {len(problems)} not refused")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
