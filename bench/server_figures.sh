#!/usr/bin/env bash
# kestrava-server under attack, on this machine's loopback: for each attack a fresh server, the
# attack from bench/server_attacks beside one good session (log in, download the map), and what
# the server kept: the good session's time against none (ratios measured in one run), a server
# under a limit of 200 tasks that must not crash, the log's growth under a flood of refused logins,
# and 1,000 sessions at once with the server's memory and descriptors before and after. Prints
# "figure NAME VALUE" lines; scripts/bench.sh turns them into its table.
# Needs KESTRAVA_BUILD (the build folder). The attacks come from other loopback addresses
# (127.1.0.0/16 and up), as the server limits connections per address.
set -uo pipefail
build=${KESTRAVA_BUILD:?the build folder}
server=$build/kestrava-server
attacks=$build/bench/server_attacks
STARS=65535
SESSIONS=1000
PARTS=${SERVER_FIGURES:-idle1 idle400 slowloris stall guess lockout halfframe tasks flood flood10 load}  # a few of them, to look at one
DEADLINE_MS=5000      # the server's login deadline, as by default
FLOOD10_LOG_MB=8      # the log limit of the 10-minute flood, so that it rotates a few times
want() { [[ " $PARTS " == *" $1 "* ]]; }

work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 1777 "$work/logs"  # the server of the task limit writes as another user
pids=()
status=0  # 1 when a server did not start or an attack program failed
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

say() { echo "server_figures: $*" >&2; }
figure() { printf 'figure %s %s\n' "$1" "$2"; }
{
    echo "demo demo1234"
    for i in $(seq 0 "$SESSIONS"); do echo "load$i load1234"; done
} >"$work/accounts.txt"
chmod 644 "$work/accounts.txt"

# start NAME [WRAPPER... --] [OPTIONS...]: a server logging to logs/NAME.log; sets PID and PORT.
start() {
    local name=$1 log="$work/logs/$1.log"
    shift
    local wrapper=()
    if [ "${1:-}" = --wrap ]; then
        shift
        while [ "$1" != -- ]; do wrapper+=("$1"); shift; done
        shift
    fi
    "${wrapper[@]}" "$server" --listen 127.0.0.1 --port 0 --accounts "$work/accounts.txt" --seed 7 --stars "$STARS" --shape disc \
        --keepalive-ms 0 --log "$log" "$@" >"$work/$name.stdout" 2>&1 &
    PID=$!
    pids+=("$PID")
    PORT=""
    for _ in $(seq 300); do
        PORT=$(sed -n 's/^[^ ]* [^ ]* listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log" 2>/dev/null | head -n 1)
        [ -n "$PORT" ] && return 0
        sleep 0.1
    done
    say "the $name server did not start: $(cat "$log" "$work/$name.stdout" 2>/dev/null)"
    status=1
    return 1
}
stop() { kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null || true; }
pick() { sed -n "$1" | head -n 1; }

# attack NAME OPTIONS...: the attack's output on stderr, its ratio as figure ratio_NAME.
attack() {
    local name=$1
    shift
    "$attacks" --port "$PORT" "$@" >"$work/$name.out" 2>&1 || status=1
    cat "$work/$name.out" >&2
    figure "ratio_$name" "$(pick 's/^ratio [a-z]*: \([0-9.]*\)$/\1/p' <"$work/$name.out")"
}

# Connections that stay: the deadline is raised so that the server bears them the whole time.
want idle1 && say "10,000 idle connections from one address" && start idle1 --login-deadline-ms 600000 && {
    attack idle1 --attack idle --count 10000 --sources 1 --rounds 61
    figure idle1_held "$(pick 's/.*the server held \([0-9]*\) open before.*/\1/p' <"$work/idle1.out")"
    stop
}
want idle400 && say "10,000 idle connections from 400 addresses, 25 each" && start idle400 --login-deadline-ms 600000 && {
    attack idle400 --attack idle --count 10000 --sources 400 --rounds 61
    figure idle400_held "$(pick 's/.*the server held \([0-9]*\) open before.*/\1/p' <"$work/idle400.out")"
    figure idle400_peak_kb "$(awk '/^VmHWM:/ { print $2 }' "/proc/$PID/status")"
    stop
}
want slowloris && say "1,000 slowloris senders from 40 addresses" && start slowloris --login-deadline-ms 600000 && {
    attack slowloris --attack slowloris --count 1000 --sources 40 --rounds 61
    figure slowloris_held "$(pick 's/.*the server held \([0-9]*\) open before.*/\1/p' <"$work/slowloris.out")"
    stop
}
want stall && say "peers that stop reading: 20 logged in, 20 without an account, keep-alives every second" &&
    start stall --keepalive-ms 1000 --login-deadline-ms "$DEADLINE_MS" && {
    attack stall --attack stall --count 20 --sources 20 --rounds 61
    figure stall_idle_cut_s "$(pick 's/^idle connection cut after \([0-9.]*\) s$/\1/p' <"$work/stall.out")"
    figure stall_deadline_s "$(awk -v d="$DEADLINE_MS" 'BEGIN { printf "%.1f", d / 1000 }')"
    stop
}
want guess && say "a password-guessing loop at the good session's own account: 10 addresses, 32 guessers each" && start guess && {
    attack guess --attack guess --count 320 --sources 10 --rounds 61
    figure guesses_per_second "$(pick 's/.*after the first 2 s (\([0-9.]*\) a second).*/\1/p' <"$work/guess.out")"
    figure guesses_accepted "$(pick 's/.* attempts in all, \([0-9]*\) accepted$/\1/p' <"$work/guess.out")"
    figure guess_longest_ms "$(pick 's/^longest good session under guess: \([0-9.]*\) ms$/\1/p' <"$work/guess.out")"
    stop
}

want lockout && say "guessers who keep the good account's queue full (10 addresses, 32 each, 20 s); the player from new addresses" &&
    start lockout && {
    "$attacks" --port "$PORT" --attack lockout --count 320 --sources 10 --seconds 20 >"$work/lockout.out" 2>&1 || status=1
    cat "$work/lockout.out" >&2
    figure lockout_logins "$(pick 's/^lockout: \([0-9]*\) of 3 logins from new addresses accepted.*/\1/p' <"$work/lockout.out")"
    figure lockout_longest_ms "$(pick 's/.*accepted, the longest in \([0-9.]*\) ms$/\1/p' <"$work/lockout.out")"
    figure lockout_wrong_per_second "$(pick 's/.* wrong digests answered in [0-9.]* s (\([0-9.]*\) a second).*/\1/p' <"$work/lockout.out")"
    figure lockout_turns_full "$(grep -c ' turns full ' "$work/logs/lockout.log")"
    stop
}
want halfframe && say "16,000 connections from 500 addresses, each half of a frame that claims 65,535 bytes" &&
    start halfframe && {
    sleep 1
    figure halfframe_idle_kb "$(awk '/^VmRSS:/ { print $2 }' "/proc/$PID/status")"
    attack halfframe --attack halfframe --count 16000 --sources 500 --rounds 21
    figure halfframe_peak_kb "$(awk '/^VmHWM:/ { print $2 }' "/proc/$PID/status")"
    figure halfframe_held "$(pick 's/.*the server held \([0-9]*\) open a second later.*/\1/p' <"$work/halfframe.out")"
    figure halfframe_failed "$(pick 's/.* (\([0-9]*\) could not connect).*/\1/p' <"$work/halfframe.out")"
    stop
}

# A limit of 200 tasks for the server's user: RLIMIT_NPROC binds no privileged process, so as
# root the server runs as the unprivileged user 65534.
limit=(prlimit --nproc=200:200)
[ "$(id -u)" = 0 ] && limit+=(setpriv --reuid=65534 --regid=65534 --clear-groups)
want tasks && say "400 connections against a server limited to 200 tasks" && start tasks --wrap "${limit[@]}" -- && {
    "$attacks" --port "$PORT" --attack tasks --count 400 --sources 40 >"$work/tasks.out" 2>&1 || status=1
    cat "$work/tasks.out" >&2
    sleep 0.5
    no_thread=$(grep -c ' no thread: ' "$work/logs/tasks.log")
    alive=0
    kill -0 "$PID" 2>/dev/null && alive=1
    after=$(pick 's/^good session after: //p' <"$work/tasks.out")
    say "the server refused $no_thread connections for want of a thread; alive: $alive; good session after: $after"
    # The figure is taken only when the limit was reached.
    if [ "$no_thread" -gt 0 ]; then
        if [ "$alive" = 1 ] && [ "$after" = complete ]; then figure task_limit_crashes 0; else figure task_limit_crashes 1; fi
    fi
    figure task_limit_no_thread "$no_thread"
    figure task_limit_good_after "$after"
    stop
}

want flood && say "a 10 s flood of refused logins with 65,000-byte names, 8 threads from 8 addresses" && start flood && {
    before=$(stat -c %s "$work/logs/flood.log")
    "$attacks" --port "$PORT" --attack flood --count 8 --sources 8 --seconds 10 >"$work/flood.out" 2>&1 || status=1
    cat "$work/flood.out" >&2
    sleep 1
    after=$(stat -c %s "$work/logs/flood.log")
    figure flood_log_mb "$(awk -v b="$before" -v a="$after" 'BEGIN { printf "%.2f", (a - b) / 1e6 }')"
    figure flood_sent "$(pick 's/.*: \([0-9]*\) refused logins.*/\1/p' <"$work/flood.out")"
    stop
}

want flood10 && say "a 10-minute flood of refused logins from 100 addresses, the log limited to $FLOOD10_LOG_MB MB" &&
    start flood10 --log-max-mb "$FLOOD10_LOG_MB" && {
    "$attacks" --port "$PORT" --attack flood --count 16 --sources 100 --seconds 600 >"$work/flood10.out" 2>&1 || status=1
    cat "$work/flood10.out" >&2
    sleep 1
    log="$work/logs/flood10.log"
    figure flood10_log_mb "$(awk -v a="$(stat -c %s "$log")" -v b="$(stat -c %s "$log.1" 2>/dev/null || echo 0)" \
        'BEGIN { printf "%.2f", (a + b) / 1e6 }')"
    figure flood10_limit_mb "$FLOOD10_LOG_MB"
    figure flood10_older_mb "$(awk -v b="$(stat -c %s "$log.1" 2>/dev/null || echo 0)" 'BEGIN { printf "%.2f", b / 1e6 }')"
    figure flood10_sent "$(pick 's/.*: \([0-9]*\) refused logins.*/\1/p' <"$work/flood10.out")"
    stop
}

fds() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
want load && say "$SESSIONS sessions at once, each of its own account, from 50 addresses" && start load && {
    sleep 1
    idle_fds=$(fds "$PID") idle_kb=$(rss "$PID")
    "$build/bench/load_sessions" --port "$PORT" --sessions "$SESSIONS" --prefix load --password load1234 \
        --seconds 120 --sources 50 >"$work/load.out" 2>&1 || status=1
    cat "$work/load.out" >&2
    peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$PID/status")
    for _ in $(seq 150); do
        [ "$(fds "$PID")" -le "$idle_fds" ] && break
        sleep 0.1
    done
    sleep 8  # the server gives its freed memory back within 6 s of being idle
    figure load_complete "$(pick 's/^[0-9]* sessions at once: \([0-9]*\) complete.*/\1/p' <"$work/load.out")"
    figure load_seconds "$(pick 's/.* complete in \([0-9.]*\) s$/\1/p' <"$work/load.out")"
    figure load_idle_fds "$idle_fds"
    figure load_after_fds "$(fds "$PID")"
    figure load_idle_kb "$idle_kb"
    figure load_peak_kb "$peak_kb"
    figure load_after_kb "$(rss "$PID")"
    stop
}
exit "$status"
