#!/usr/bin/env bash
# check-reproducible.sh [COMMIT]: builds the release of COMMIT (HEAD when none is named) twice, in
# two temporary clones of different paths, on different clocks, time zones, umasks and (where
# /dev/shm is one) file systems, and compares what players
# and packagers get byte for byte: both clients as linked and stripped, Kestrava.exe's symbols, the
# zip, the installer, SHA256SUMS and the Debian package. Each file that differs is named, and for
# the zip and the package each member inside that differs. Prints what the two builds cost.
# Slow (two release builds); not part of scripts/test.sh. JOBS (4) sets the build's parallelism;
# KEEP=1 keeps the folders (named at the end) to look into.
# Exit code: 0 when every file is the same, 1 when one differs or is missing, 2 when a build failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$top" rev-parse --verify "${1:-HEAD}^{commit}")
jobs=${JOBS:-4}
if [ -z "${1:-}" ] && [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
    echo "check-reproducible.sh: the working tree has changes that are not committed; building $commit as committed" >&2
fi

root=$(mktemp -d /tmp/kestrava-reproducible.XXXXXX)
# The second build on another file system where there is one (tmpfs lists a folder's entries in
# another order than ext4 does).
other=$root
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" != "$(stat -f -c %T "$root")" ]; then
    other=$(mktemp -d /dev/shm/kestrava-reproducible.XXXXXX)
fi
if [ "${KEEP:-0}" = 1 ]; then
    trap 'echo "check-reproducible.sh: the builds are kept in $root and $other"' EXIT
else
    trap 'rm -rf "$root" "$other"' EXIT
fi
# Two paths of different lengths and depths. The second build also runs with its clock (faketime)
# 77 hours ahead, in a time zone 14 hours ahead of UTC, so a local date lands on another day, and
# with a umask that lets the group write.
first=$root/a
second=$other/second/build-of-the-same-commit

# What is compared, relative to the build folder.
artefacts=(
    kestrava
    win32/Kestrava.exe
    win32/release/Kestrava.exe
    win32/release/Kestrava.exe.debug
    Kestrava-win32.zip
    Kestrava-win32-setup.exe
    SHA256SUMS
    deb/kestrava.stripped
    deb/kestrava.deb
)

build() {  # build FOLDER TZ UMASK [CLOCK...]: a clone of the commit, its release built in FOLDER/build/main
    local src=$1 log=$1.log started clock=("${@:4}")
    started=$(date +%s)
    mkdir -p "$(dirname "$src")"
    echo "check-reproducible.sh: building $commit in $src, TZ=$2, umask $3${4:+, ${clock[*]}} (log: $log)" >&2
    if ! (
        export TZ=$2
        umask "$3"
        git clone --quiet --shared --no-checkout "$top" "$src" &&
            git -C "$src" checkout --quiet --detach "$commit" &&
            cd "$src" &&
            "${clock[@]}" cmake --preset main &&
            "${clock[@]}" cmake --build build/main -j "$jobs" --target kestrava linux_docs win32_sums &&
            (cd build/main && rm -rf deb && "${clock[@]}" cpack -G DEB) &&
            # The package's name holds the version and the architecture, the same in both builds.
            mv build/main/deb/kestrava_*.deb build/main/deb/kestrava.deb &&
            # The stripped Linux client, as the package holds it.
            dpkg-deb --fsys-tarfile build/main/deb/kestrava.deb |
            tar -xO ./usr/libexec/kestrava/kestrava >build/main/deb/kestrava.stripped
    ) >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "check-reproducible.sh: the build in $src failed (log: $log)" >&2
        exit 2
    fi
    echo "check-reproducible.sh: built in $(($(date +%s) - started)) s" >&2
}

members() {  # members KIND FILE OUT: unpacks a zip or a Debian package into OUT, with its listing
    mkdir -p "$3"
    case $1 in
        zip) python3 -m zipfile -e "$2" "$3/files" && zipinfo -v "$2" | grep -v "^Archive:" >"$3/listing" ;;
        deb) dpkg-deb -x "$2" "$3/files" && dpkg-deb -e "$2" "$3/control" &&
            { ar tv "$2"; dpkg-deb --fsys-tarfile "$2" | tar tv --full-time; } >"$3/listing" ;;
    esac
}

began=$(date +%s)
build "$first" UTC 0022 env
# NO_FAKE_STAT: the files keep their real times (faketime would move those too, as no other
# machine's clock does).
build "$second" Pacific/Kiritimati 0002 env NO_FAKE_STAT=1 faketime -f +77h

status=0
for name in "${artefacts[@]}"; do
    one=$first/build/main/$name
    two=$second/build/main/$name
    if [ ! -f "$one" ] || [ ! -f "$two" ]; then
        echo "MISSING $name"
        status=1
    elif cmp -s "$one" "$two"; then
        echo "same    $name ($(stat -c %s "$one") bytes, sha256 $(sha256sum "$one" | cut -c1-16)...)"
    else
        echo "DIFFERS $name ($(cmp -l "$one" "$two" 2>/dev/null | wc -l) bytes differ)"
        status=1
        kind=
        case $name in *.zip) kind=zip ;; *.deb) kind=deb ;; esac
        if [ -n "$kind" ]; then
            members $kind "$one" "$root/unpacked/1/$name" || echo "        (cannot unpack the first)"
            members $kind "$two" "$root/unpacked/2/$name" || echo "        (cannot unpack the second)"
            diff -rq "$root/unpacked/1/$name" "$root/unpacked/2/$name" |
                sed -e "s|$root/unpacked/[12]/$name/||g" -e 's/^/        /' || true
        fi
    fi
done
echo "check-reproducible.sh: two builds and the comparison took $(($(date +%s) - began)) s with $jobs jobs"
exit $status
