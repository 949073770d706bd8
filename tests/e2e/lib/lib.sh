# Helpers for the end-to-end scenarios: a private X display, the programs in fresh folders,
# their windows, mouse and keyboard, screenshots, the system's close request and exit codes.
# Source it from a scenario; it needs KESTRAVA_BUILD (KESTRAVA_EXE defaults to the cross build's).
#
# Naming rule: a scenario is a file in tests/e2e/scenarios/, named for what the player does
# (login.sh, chrome.sh), that runs from start to PASS; tests/CMakeLists.txt registers each one
# once per client as e2e.<scenario>.<client>, with KESTRAVA_CLIENT=linux or wine in its
# environment. A helper is a file in tests/e2e/lib/: functions and places that scenarios source
# (lib.sh, lib_server.sh, login_steps.sh) or programs they start (xwin.py, frame_gate.py); it
# never runs anything on its own.
set -euo pipefail

E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

: "${KESTRAVA_BUILD:?KESTRAVA_BUILD must name the build folder}"
KESTRAVA_EXE=${KESTRAVA_EXE:-$KESTRAVA_BUILD/win32/Kestrava.exe}
ARTIFACTS="$KESTRAVA_BUILD/artifacts"
mkdir -p "$ARTIFACTS"
E2E_TEMP=$(mktemp -d /tmp/kestrava-e2e.XXXXXX)
# The steps start Python hundreds of times, and a version manager's shim on the PATH (pyenv's) costs
# a shell and a dozen programs each time: python3 is the interpreter itself, Debian's where it is
# (scripts/install-deps.sh installs it; the helpers need nothing beyond its standard library).
mkdir "$E2E_TEMP/bin"
if [ -x /usr/bin/python3 ]; then
    ln -s /usr/bin/python3 "$E2E_TEMP/bin/python3"
else
    ln -s "$(python3 -c 'import sys; print(sys.executable)')" "$E2E_TEMP/bin/python3"
fi
PATH="$E2E_TEMP/bin:$PATH"
E2E_PIDS=()  # background programs to end on exit
XVFB_PID=""

e2e_log() { echo "[$(date +%H:%M:%S)] $*" >&2; }
e2e_fail() { e2e_log "FAIL: $*"; exit 1; }

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
    rm -rf "$E2E_TEMP"
}
trap e2e_cleanup EXIT

# e2e_start_xvfb [WxH]: a private X server with one screen (1280x1024 unless told). Sets DISPLAY.
# Xvfb picks a free display number itself, so scenarios running side by side never share one.
# -noreset: by default the server resets whenever its last client leaves (xdpyinfo below, each xdotool
# call), and a reset drops a connection still being set up: the client's SDL was once seen to fall back
# to its offscreen driver and run without a window.
e2e_start_xvfb() {
    local number_file="$E2E_TEMP/xvfb.display" n=""
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$number_file" >"$E2E_TEMP/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do
        n=$(head -n 1 "$number_file" 2>/dev/null || true)
        [ -n "$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1 && { export DISPLAY=":$n"; return 0; }
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "Xvfb did not start: $(cat "$E2E_TEMP/xvfb.log")"
}

# The root window's size: the bounding box of all screens.
e2e_desktop_size() { xdotool getdisplaygeometry; }

# KESTRAVA_PACKAGE says how the client comes to the player: unset, straight from the build;
# "zip", Kestrava.exe unpacked from Kestrava-win32.zip; "install", `cmake --install` into a prefix
# and started through its launcher, which runs it in the player's data folder; "deb", the Debian
# package of build/deb unpacked into a root of its own and started as its menu entry says, as a
# normal user whose home is in the scenario's folder.
KESTRAVA_PACKAGE=${KESTRAVA_PACKAGE:-}
# Set here, not in e2e_workdir (which runs in a subshell): the launcher must never reach the
# real home folder.
if [ "$KESTRAVA_PACKAGE" = install ]; then export XDG_DATA_HOME="$E2E_TEMP/xdg-data"; fi
DEB_ROOT="$E2E_TEMP/deb-root"
DEB_HOME="$E2E_TEMP/home"
# The player of the package: as real root, nobody (uid 65534); otherwise the user that runs the
# tests, already a normal one (in a user namespace it shows as root but is not).
DEB_PLAYER=()
if [ "$KESTRAVA_PACKAGE" = deb ] && [ "$(id -u)" = 0 ] && [ "$(awk 'NR == 1 {print $2, $3}' /proc/self/uid_map)" = "0 4294967295" ]; then
    DEB_PLAYER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# e2e_unpack_deb: the package unpacked into DEB_ROOT, a home for its player, and the folder the
# menu entry is started from; the player may go through the scenario's folder but not read it.
e2e_unpack_deb() {
    local debs=("$KESTRAVA_BUILD"/deb/kestrava_*.deb)
    [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || e2e_fail "expected one package in $KESTRAVA_BUILD/deb (the package.deb.build test makes it), found: ${debs[*]}"
    dpkg-deb -x "${debs[0]}" "$DEB_ROOT" || e2e_fail "dpkg-deb -x ${debs[0]} failed"
    mkdir -p "$DEB_HOME" "$E2E_TEMP/elsewhere"
    chmod 711 "$E2E_TEMP"
    if [ ${#DEB_PLAYER[@]} -gt 0 ]; then chown 65534:65534 "$DEB_HOME" "$E2E_TEMP/elsewhere"; fi
}

# e2e_workdir: the client's current folder, where its files land. From the build: a fresh folder
# with the picture tree beside it. Unpacked: an empty folder with the archive's contents in it.
# Installed: the data folder the launcher will make (not made here).
e2e_workdir() {
    local dir
    case "$KESTRAVA_PACKAGE" in
    zip)
        dir=$(mktemp -d "$E2E_TEMP/unpacked.XXXXXX")
        [ -f "$KESTRAVA_BUILD/Kestrava-win32.zip" ] || e2e_fail "no $KESTRAVA_BUILD/Kestrava-win32.zip"
        python3 -m zipfile -e "$KESTRAVA_BUILD/Kestrava-win32.zip" "$dir" || e2e_fail "the archive does not unpack"
        ;;
    install)
        cmake --install "$KESTRAVA_BUILD" --prefix "$E2E_TEMP/prefix" >"$E2E_TEMP/install.log" 2>&1 ||
            e2e_fail "cmake --install failed: $(cat "$E2E_TEMP/install.log")"
        dir="$XDG_DATA_HOME/kestrava"
        ;;
    deb)
        e2e_unpack_deb
        dir="$DEB_HOME/.local/share/kestrava"  # the launcher's default, with no XDG_DATA_HOME
        ;;
    *)
        dir=$(mktemp -d "$E2E_TEMP/run.XXXXXX")
        [ -d "$KESTRAVA_BUILD/res" ] || e2e_fail "no picture tree at $KESTRAVA_BUILD/res"
        ln -s "$KESTRAVA_BUILD/res" "$dir/res"
        ;;
    esac
    echo "$dir"
}

# e2e_start_linux DIR: the Linux client with DIR as its current folder. Sets PROGRAM_PID. The
# installed one is started from another folder: its launcher must go to DIR by itself. The
# package's is started by the command of its menu entry, found on the PATH, in a bare environment.
# With E2E_CLIENT_DATE set ("2026-12-01 12:00:00") the client from the build starts with its clock
# at that local time, running on (faketime); Kestrava.exe under Wine cannot be started on another date.
e2e_start_linux() {
    local dated=()
    if [ -n "${E2E_CLIENT_DATE:-}" ]; then dated=(faketime "$E2E_CLIENT_DATE"); fi
    if [ "$KESTRAVA_PACKAGE" = install ]; then
        mkdir -p "$E2E_TEMP/elsewhere"
        (cd "$E2E_TEMP/elsewhere" && exec "$E2E_TEMP/prefix/bin/kestrava") >"$E2E_TEMP/stdout.log" 2>&1 &
    elif [ "$KESTRAVA_PACKAGE" = deb ]; then
        local command
        command=$(sed -n 's/^Exec=//p' "$DEB_ROOT/usr/share/applications/kestrava.desktop")
        [ -n "$command" ] || e2e_fail "the menu entry has no Exec line"
        (cd "$E2E_TEMP/elsewhere" && exec "${DEB_PLAYER[@]}" env -i HOME="$DEB_HOME" DISPLAY="$DISPLAY" \
            PATH="$DEB_ROOT/usr/bin:/usr/bin:/bin" sh -c "exec $command") >"$E2E_TEMP/stdout.log" 2>&1 &
    else
        (cd "$1" && exec "${dated[@]}" "$KESTRAVA_BUILD/kestrava") >"$1/stdout.log" 2>&1 &
    fi
    PROGRAM_PID=$!
    E2E_PIDS+=("$PROGRAM_PID")
}

# The booted Wine prefix every Wine scenario of a run starts from: booting one takes some ten
# seconds, copying it two. ctest builds it anew once a run (tests/e2e/setup/wine_prefix.sh, the
# fixture of the Wine scenarios); a scenario run by hand builds it on first use. A lock keeps
# scenarios started side by side from building or copying it while another builds it.
E2E_WINE_TEMPLATE=${E2E_WINE_TEMPLATE:-$KESTRAVA_BUILD/e2e-wineprefix}

e2e_wine_env() {
    export WINEARCH=win32 WINEDEBUG=-all
    # No Gecko/Mono prompts and no extra desktop windows while the prefix is made.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# e2e_wine_template [fresh]: the booted prefix in E2E_WINE_TEMPLATE/prefix, built when it is
# missing, was made by another Wine, or (fresh) always. Holds the lock while it works.
e2e_wine_template() {
    local lock version
    e2e_wine_env
    version=$(wine --version 2>/dev/null || echo unknown)
    mkdir -p "$(dirname "$E2E_WINE_TEMPLATE")"
    exec {lock}>"$E2E_WINE_TEMPLATE.lock"
    flock -w 600 "$lock" || e2e_fail "the lock on $E2E_WINE_TEMPLATE stayed taken for 10 minutes"
    if [ "${1:-}" = fresh ] || [ "$(cat "$E2E_WINE_TEMPLATE/ready" 2>/dev/null)" != "$version" ]; then
        rm -rf "$E2E_WINE_TEMPLATE"
        mkdir -p "$E2E_WINE_TEMPLATE"
        WINEPREFIX="$E2E_WINE_TEMPLATE/prefix" timeout 300 wineboot --init >"$E2E_WINE_TEMPLATE/wineboot.log" 2>&1 ||
            e2e_fail "wineboot failed: $(tail -n 20 "$E2E_WINE_TEMPLATE/wineboot.log")"
        WINEPREFIX="$E2E_WINE_TEMPLATE/prefix" timeout 120 wineserver -w ||
            e2e_fail "the wineserver of the new prefix did not end"
        echo "$version" >"$E2E_WINE_TEMPLATE/ready"
    fi
    flock -u "$lock"
    exec {lock}>&-
}

# e2e_wine_prefix: a private 32-bit Wine prefix, booted before the program runs: a copy of the
# run's booted prefix (shared lock: no rebuild while it is copied).
e2e_wine_prefix() {
    local lock
    e2e_wine_template
    export WINEPREFIX="$E2E_TEMP/wineprefix"
    exec {lock}>"$E2E_WINE_TEMPLATE.lock"
    flock -s -w 600 "$lock" || e2e_fail "the lock on $E2E_WINE_TEMPLATE stayed taken for 10 minutes"
    [ -f "$E2E_WINE_TEMPLATE/ready" ] || e2e_fail "the booted prefix $E2E_WINE_TEMPLATE went away"
    cp -a "$E2E_WINE_TEMPLATE/prefix" "$WINEPREFIX" || e2e_fail "the booted prefix did not copy to $WINEPREFIX"
    flock -u "$lock"
    exec {lock}>&-
}

# e2e_start_wine DIR: Kestrava.exe under Wine with DIR as its current folder. Sets PROGRAM_PID.
e2e_start_wine() {
    : "${KESTRAVA_EXE:?KESTRAVA_EXE must name Kestrava.exe}"
    if [ "$KESTRAVA_PACKAGE" = zip ]; then
        [ -f "$1/Kestrava.exe" ] || e2e_fail "the archive holds no Kestrava.exe"
    else
        [ -f "$KESTRAVA_EXE" ] || e2e_fail "no $KESTRAVA_EXE"
        cp "$KESTRAVA_EXE" "$1/Kestrava.exe"
    fi
    (cd "$1" && exec wine Kestrava.exe) >"$1/stdout.log" 2>&1 &
    PROGRAM_PID=$!
    E2E_PIDS+=("$PROGRAM_PID")
}

# e2e_poll_window NAME [SECONDS]: prints the id of the visible top-level window titled NAME, or
# nothing. It asks again and again instead of using xdotool's --sync, which was seen (on a busy
# machine, right after another program's window closed) to wait out its whole timeout while the
# window was already viewable.
e2e_poll_window() {
    local i id
    for i in $(seq $((${2:-30} * 5))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
}

# e2e_find_window NAME [SECONDS]: prints the id of the visible top-level window titled NAME, or fails.
e2e_find_window() {
    local id
    id=$(e2e_poll_window "$1" "${2:-60}")
    [ -n "$id" ] || e2e_fail "no window named '$1'"
    echo "$id"
}

# e2e_geometry WINDOW: sets WIN_X, WIN_Y (root coordinates of the client area), WIN_W, WIN_H.
e2e_geometry() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
    WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
}

# e2e_pointer_to X Y [WINDOW]: moves the pointer to root coordinates (or to coordinates of
# WINDOW's client area) and waits until the X server has it there; a pointer that does not get
# there within 10 s fails the step. A move to where the pointer already is returns at once.
e2e_pointer_to() {
    local x=$1 y=$2 ox oy sw sh at end
    if [ -n "${3:-}" ]; then
        read -r ox oy < <(xwininfo -id "$3" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
        [ -n "$oy" ] || e2e_fail "no window $3 to move the pointer into"
        x=$((ox + x)) y=$((oy + y))
    fi
    # The server keeps the pointer on the screen: a move past an edge ends at that edge.
    read -r sw sh < <(command xdotool getdisplaygeometry)
    x=$((x < 0 ? 0 : x >= sw ? sw - 1 : x)) y=$((y < 0 ? 0 : y >= sh ? sh - 1 : y))
    at=$(e2e_pointer_at)
    [ "$at" = "$x $y" ] && return 0
    command xdotool mousemove "$x" "$y"
    end=$((SECONDS + 10))
    while [ "$SECONDS" -le "$end" ]; do
        at=$(e2e_pointer_at)
        [ "$at" = "$x $y" ] && return 0
        sleep 0.02
    done
    e2e_fail "the pointer did not get to ($x, $y) in 10 s; it is at ($at)"
}

e2e_pointer_at() { command xdotool getmouselocation | sed -E 's/^x:(-?[0-9]+) y:(-?[0-9]+) .*/\1 \2/'; }

# xdotool ARGS...: xdotool, but each `mousemove --sync X Y` in the chain is done by e2e_pointer_to.
# xdotool's own --sync waits for the pointer to leave where it was: a move to where it already is
# waits out xdotool's 15 s and then goes on as if it had moved, and a move that never happens goes
# on too. Scenarios keep writing `xdotool mousemove --sync ...` and get the checked move.
xdotool() {
    case " $* " in
    *" mousemove "*--sync*) ;;
    *) command xdotool "$@"; return ;;
    esac
    local rest=() opts=() sync plain window x y
    while [ $# -gt 0 ]; do
        if [ "$1" != mousemove ]; then rest+=("$1"); shift; continue; fi
        if [ ${#rest[@]} -gt 0 ]; then command xdotool "${rest[@]}"; rest=(); fi
        shift
        opts=() sync="" plain=1 window=""
        while [ $# -gt 0 ] && [[ "$1" == --* ]]; do
            case "$1" in
            --sync) sync=--sync; shift ;;
            --window) window=$2; opts+=("$1" "$2"); shift 2 ;;
            --screen | --delay) plain=0; opts+=("$1" "$2"); shift 2 ;;
            *) plain=0; opts+=("$1"); shift ;;
            esac
        done
        x=$1 y=$2
        shift 2
        if [ -n "$sync" ] && [ "$plain" = 1 ]; then
            e2e_pointer_to "$x" "$y" "$window"
        else
            command xdotool mousemove "${opts[@]}" $sync "$x" "$y"
        fi
    done
    if [ ${#rest[@]} -gt 0 ]; then command xdotool "${rest[@]}"; fi
}

# e2e_click WINDOW X Y: a left click at window coordinates.
e2e_click() {
    e2e_geometry "$1"
    e2e_pointer_to $((WIN_X + $2)) $((WIN_Y + $3))
    command xdotool click 1
}

# e2e_sync WINDOW: returns once the program of WINDOW has taken the pointer and keys sent so far
# (or opened a box that takes them); a program that does neither within 30 s fails the step.
e2e_sync() {
    python3 "$E2E_LIB/xwin.py" sync "$1" || e2e_fail "the program of window $1 did not take the input sent to it"
}

# e2e_type TEXT: types into whatever has the keyboard focus.
e2e_type() { xdotool type --delay 60 -- "$1"; }

# e2e_shoot FILE [WxH+X+Y]: the screen, or that part of it, as the PNG picture FILE: what the
# screen shows there, a box over the window included.
e2e_shoot() { python3 "$E2E_LIB/xwin.py" shot "$@" || e2e_fail "no screenshot $1"; }

# e2e_screenshot WINDOW NAME: the window's client area as $ARTIFACTS/NAME.png; prints the path.
e2e_screenshot() {
    local file="$ARTIFACTS/$2.png"
    e2e_geometry "$1"
    e2e_shoot "$file" "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}"
    echo "$file"
}

# e2e_count_pixels FILE WxH+X+Y MIN: how many pixels of the box have every channel >= MIN (0..255).
e2e_count_pixels() {
    convert "$1" -crop "$2" +repage -alpha off -separate -evaluate-sequence min \
        -threshold "$(($3 * 100 / 256))%" -format '%[fx:round(mean*w*h)]' info:
}

# e2e_close WINDOW: the close request a window manager sends (WM_DELETE_WINDOW), which reaches
# Wine's window procedure as WM_CLOSE and SDL as SDL_WINDOWEVENT_CLOSE.
e2e_close() {
    python3 "$E2E_LIB/xwin.py" close "$1"
}

# e2e_wait_exit PID [SECONDS]: waits for the program to end and sets EXIT_CODE (124: still
# running). Call it directly, not in $(...): only this shell can collect its child's code.
# shellcheck disable=SC2034  # EXIT_CODE is the scenarios' result
e2e_wait_exit() {
    EXIT_CODE=124
    for _ in $(seq $((${2:-30} * 10))); do
        if ! kill -0 "$1" 2>/dev/null; then
            EXIT_CODE=0
            wait "$1" || EXIT_CODE=$?
            return 0
        fi
        sleep 0.1
    done
}

# e2e_watch_iconify: records, in $E2E_TEMP/iconify.log, each window the programs ask the window
# manager to minimize (the WM_CHANGE_STATE message to IconicState that SDL and Wine send), and
# does what a window manager would: unmaps it. Xvfb runs no window manager of its own.
e2e_watch_iconify() {
    python3 "$E2E_LIB/xwin.py" watch-iconify >"$E2E_TEMP/iconify.log" 2>&1 &
    E2E_PIDS+=("$!")
    local i
    for i in $(seq 50); do
        grep -q '^ready$' "$E2E_TEMP/iconify.log" 2>/dev/null && return 0
        sleep 0.1
    done
    e2e_fail "the iconify watcher did not start"
}

# e2e_restore WINDOW: what a click on the taskbar entry of a minimized window does: the window is
# mapped again in the normal state.
e2e_restore() { python3 "$E2E_LIB/xwin.py" restore "$1"; }

# e2e_frames_changed WINDOW NAME: how many pixels differ between two screenshots of WINDOW taken
# half a second apart (kept as NAME_a and NAME_b).
e2e_frames_changed() {
    local a b
    a=$(e2e_screenshot "$1" "$2_a")
    sleep 0.5
    b=$(e2e_screenshot "$1" "$2_b")
    compare -metric AE "$a" "$b" null: 2>&1 || true
}

# e2e_wait_iconified WINDOW [SECONDS]: true once WINDOW asked to be minimized and is unmapped.
e2e_wait_iconified() {
    local i
    for i in $(seq $((${2:-20} * 10))); do
        if grep -qx "iconify $1" "$E2E_TEMP/iconify.log" &&
            xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

