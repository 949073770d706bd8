#!/usr/bin/env bash
# What each attack of tests/e2e/lib/hostile_peer.py costs the Linux client, from the real programs
# in one run (under Xvfb, inside a private network namespace as the scenarios run): after the login
# and a 65,535-star map, the client's peak memory (VmHWM since its start, so each case's figure
# holds the cases before it too) and the longest wait for a frame after a drag probe
# (bench/probe_drags.py) while the case is applied, beside the same two figures before any attack. Prints "figure NAME VALUE" lines;
# scripts/bench.sh turns them into its table. Needs KESTRAVA_BUILD (the build folder).
export KESTRAVA_CLIENT=linux
BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$BENCH_DIR/../tests/e2e/lib/lib_server.sh"
source "$BENCH_DIR/../tests/e2e/lib/login_steps.sh"
source "$BENCH_DIR/../tests/e2e/lib/map_steps.sh"

figure() { printf 'figure %s %s\n' "$1" "$2"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# measure NAME: the peak and the longest frame wait over 4 s of drag probes from now on.
measure() {
    local probe
    probe=$(python3 "$BENCH_DIR/probe_drags.py" "$WIN_X" "$WIN_Y" 4) || e2e_fail "the drag probes failed"
    figure "attack_${1}_peak_kb" "$(peak_kb "$PROGRAM_PID")"
    figure "attack_${1}_gap_ms" "$(echo "$probe" | sed -n 's/.*longest_ms \([0-9.]*\).*/\1/p')"
    e2e_log "$1: $probe, peak $(peak_kb "$PROGRAM_PID") kB"
}

e2e_start_xvfb
E2E_STARS=65535 e2e_start_server --hostile
dir=$(e2e_workdir)
client_start "$dir"
log_in_as_demo bench_attacks_login
e2e_wait_file "$GATE_DIR/ready" 120 || e2e_fail "the peer never saw the map download end"
wait_in_game bench_attacks_in_game
e2e_geometry "$MAIN_WIN"

measure none
for name in search_bomb search_repeats fields_bomb records_bomb other_lists own_planets empty_map; do
    touch "$GATE_DIR/go-$name"
    e2e_wait_file "$GATE_DIR/sent-$name" 30 || e2e_fail "the peer did not send $name"
    measure "$name"
done
kill -TERM "$PROGRAM_PID"
e2e_wait_exit "$PROGRAM_PID" 5
figure attack_sigterm_exit "$EXIT_CODE"
