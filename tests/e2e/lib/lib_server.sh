# Helpers for the scenarios that run kestrava-server beside the client. Source it instead of
# lib.sh. It first runs the scenario again inside a network namespace of its own: the client's
# port is always 443, and a private loopback has that port free, lets an unprivileged user open
# it (through a user namespace) and keeps scenarios that run in parallel apart.
# The X server needs the same care: a display's abstract socket belongs to the network namespace
# but its file in /tmp/.X11-unix does not, so a client could reach another scenario's Xvfb through
# the shared file. With both private, every scenario's Xvfb takes display 0, and Xvfb compiles its
# keymap into /var/lib/xkb/server-0.xkm, which parallel ones would overwrite; so that folder is
# private too. The rest of /tmp (the scenario folders, Wine's server sockets) stays shared.
if [ "${E2E_PRIVATE_NETWORK:-}" != 1 ]; then
    export E2E_PRIVATE_NETWORK=1
    e2e_ns=(unshare --net --mount)
    [ "$(id -u)" = 0 ] || e2e_ns=(unshare --user --map-root-user --net --mount)
    if ! "${e2e_ns[@]}" true 2>/dev/null; then
        echo "FAIL: network namespaces are not available ('${e2e_ns[*]}' failed); the client needs 127.0.0.1:443" >&2
        exit 1
    fi
    mkdir -p /tmp/.X11-unix /var/lib/xkb
    exec "${e2e_ns[@]}" bash "$0" "$@"
fi
PATH="$PATH:/usr/sbin:/sbin"
ip link set lo up
mount -t tmpfs -o mode=1777 e2e-x11 /tmp/.X11-unix
mount -t tmpfs -o mode=0755 e2e-xkb /var/lib/xkb

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# A failed scenario leaves its logs (server, gate, each client's output and kestrava.log) in the artefacts.
e2e_keep_logs() {
    local status=$? dir run
    if [ "$status" != 0 ] && [ -d "$E2E_TEMP" ]; then
        dir="$ARTIFACTS/logs-$(basename "$0" .sh).${KESTRAVA_CLIENT:-}${KESTRAVA_PACKAGE:+.$KESTRAVA_PACKAGE}"
        rm -rf "$dir"
        mkdir -p "$dir"
        cp "$E2E_TEMP"/*.log "$dir/" 2>/dev/null || true
        for run in "$E2E_TEMP"/run.*; do
            [ -f "$run/stdout.log" ] && cp "$run/stdout.log" "$dir/client-$(basename "$run").log"
        done
        # Each client's own log, named by the folder it ran in.
        while IFS= read -r run; do
            cp "$run" "$dir/$(printf '%s' "${run#"$E2E_TEMP"/}" | tr / _)"
        done < <(find "$E2E_TEMP" -name 'kestrava.log*' -type f 2>/dev/null)
        # What the screen held when the step failed: its windows and a picture of it.
        if [ -n "${DISPLAY:-}" ] && [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
            xwininfo -root -tree >"$dir/windows.txt" 2>&1 || true
            python3 "$E2E_LIB/xwin.py" shot "$dir/screen.png" >/dev/null 2>&1 || true
        fi
        e2e_log "logs kept in $dir"
    fi
    e2e_cleanup
}
trap e2e_keep_logs EXIT

SERVER_LOG="$E2E_TEMP/server.log"
SERVER_PID=""
SERVER_MARK=0  # log lines before this one are ignored by the waits and checks
GATE_DIR="$E2E_TEMP/gate"
DEMO_LOGIN=demo
DEMO_PASSWORD=demo1234
# The galaxy of e2e_start_server when a scenario sets one before it starts the server (explore.sh
# takes run.sh's); empty: the small demo galaxy below.
E2E_GALAXY=()
E2E_SERVER_ARGS=()  # more options for kestrava-server, after the ones above

# e2e_start_server [--gate|--flood|--hostile]: kestrava-server on 127.0.0.1:443 with a small demo
# galaxy (E2E_STARS stars, 600 unless set) or E2E_GALAXY, and the one account DEMO_LOGIN /
# DEMO_PASSWORD. With --gate the server listens on 4443 behind
# frame_gate.py on 443, which holds the end of a map download until e2e_release_map; with --flood
# behind flood_peer.py, which floods the client after its map download (its files in GATE_DIR);
# with --hostile behind hostile_peer.py, which plays each attack the scenario asks for.
e2e_start_server() {
    local port=443
    if [ "${1:-}" = --gate ] || [ "${1:-}" = --flood ] || [ "${1:-}" = --hostile ]; then
        port=4443
        mkdir -p "$GATE_DIR"
        if [ "$1" = --gate ]; then
            python3 "$E2E_LIB/frame_gate.py" 443 "$port" "$GATE_DIR" >"$E2E_TEMP/gate.log" 2>&1 &
        elif [ "$1" = --hostile ]; then
            python3 "$E2E_LIB/hostile_peer.py" 443 "$port" "$GATE_DIR" >"$E2E_TEMP/gate.log" 2>&1 &
        else
            python3 "$E2E_LIB/flood_peer.py" 443 "$port" "$GATE_DIR" >"$E2E_TEMP/gate.log" 2>&1 &
        fi
        E2E_PIDS+=("$!")
    fi
    local galaxy=(--seed 7 --stars "${E2E_STARS:-600}" --shape disc)
    [ ${#E2E_GALAXY[@]} -eq 0 ] || galaxy=("${E2E_GALAXY[@]}")
    printf '%s %s\n' "$DEMO_LOGIN" "$DEMO_PASSWORD" >"$E2E_TEMP/accounts.txt"
    : >"$SERVER_LOG"
    "$KESTRAVA_BUILD/kestrava-server" --listen 127.0.0.1 --port "$port" --accounts "$E2E_TEMP/accounts.txt" \
        "${galaxy[@]}" --keepalive-ms 0 "${E2E_SERVER_ARGS[@]}" --log "$SERVER_LOG" >"$E2E_TEMP/server.stdout" 2>&1 &
    SERVER_PID=$!
    E2E_PIDS+=("$SERVER_PID")
    e2e_wait_event '^listening ' 30 >/dev/null
    if [ -n "${1:-}" ]; then
        e2e_wait_file "$GATE_DIR/listening" 30 || e2e_fail "the relay on 443 did not start: $(cat "$E2E_TEMP/gate.log")"
    fi
}

e2e_stop_server() {
    [ -n "$SERVER_PID" ] || return 0
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
}

# e2e_server_mark: later waits and checks look only at the log lines written from now on.
e2e_server_mark() { SERVER_MARK=$(wc -l <"$SERVER_LOG"); }
# Each line is "TIME PEER EVENT"; the waits and checks look at the events.
e2e_server_events() { tail -n +$((SERVER_MARK + 1)) "$SERVER_LOG" | sed -E 's/^[^ ]+ [^ ]+ //'; }

# e2e_wait_event REGEX [SECONDS]: waits for a server log line matching REGEX (extended) since the
# mark; prints the first one.
e2e_wait_event() {
    local line
    for _ in $(seq $((${2:-30} * 10))); do
        line=$(e2e_server_events | grep -E -m 1 -- "$1" || true)
        if [ -n "$line" ]; then echo "$line"; return 0; fi
        sleep 0.1
    done
    e2e_log "server log:"; cat "$SERVER_LOG" >&2
    e2e_fail "the server never logged /$1/"
}

# e2e_expect_events LINE...: the server logged these exact lines since the mark, in this order,
# possibly with others between them.
e2e_expect_events() {
    local want
    e2e_server_events | {
        for want in "$@"; do
            while IFS= read -r line; do [ "$line" = "$want" ] && continue 2; done
            e2e_fail "the server did not log '$want' after the lines before it"
        done
    } || { e2e_log "server log:"; cat "$SERVER_LOG" >&2; exit 1; }
}

# e2e_expect_no_event REGEX: no server log line since the mark matches REGEX.
e2e_expect_no_event() {
    if e2e_server_events | grep -E -q -- "$1"; then
        e2e_log "server log:"; cat "$SERVER_LOG" >&2
        e2e_fail "the server logged /$1/"
    fi
}

# e2e_wait_file FILE [SECONDS]: true once FILE exists.
e2e_wait_file() {
    for _ in $(seq $((${2:-30} * 10))); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# e2e_wait_map_held: the client has every chunk of the map and waits for the end of the download.
e2e_wait_map_held() { e2e_wait_file "$GATE_DIR/held" 60 || e2e_fail "the map download never reached its end"; }
e2e_release_map() { touch "$GATE_DIR/release"; }

# e2e_count_where FILE WxH+X+Y FX: how many pixels of the box satisfy the ImageMagick fx
# expression (channels r, g, b from 0 to 1), e.g. 'r>0.7 && g<0.3 && b<0.3'.
e2e_count_where() {
    convert "$1" -crop "$2" +repage -alpha off -fx "($3) ? 1 : 0" -colorspace gray \
        -format '%[fx:round(mean*w*h)]' info:
}
