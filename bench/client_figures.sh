#!/usr/bin/env bash
# The figures no benchmark program can take alone, from the real programs in one run, inside a
# private network namespace (as the end-to-end scenarios run): peak memory of kestrava after the
# login and a 65,535-star map against a bare SDL window with a GL context that draws as the client
# does (and against one that only clears), the connect click to the
# map on screen against the same bytes inflated, parsed and saved alone, the idle map's share of a
# core with llvmpipe's threads and with one thread (LP_NUM_THREADS=0) beside the bare window's, a
# key to its glyph in an open edit field against the frame period while it is open, and
# kestrava-server under 200 sessions at once. Prints "figure NAME VALUE" lines; scripts/bench.sh turns them into its table.
# Needs KESTRAVA_BUILD (the build folder). Pairs with bare_window.cpp, watch_map.py, watch_keys.py, map_alone.cpp
# and load_sessions.cpp; the helpers are those of tests/e2e/lib.
export KESTRAVA_CLIENT=linux
BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$BENCH_DIR/../tests/e2e/lib/lib_server.sh"
source "$BENCH_DIR/../tests/e2e/lib/login_steps.sh"

STARS=65535
SESSIONS=${BENCH_SESSIONS:-200}
LOAD_PASSWORD=load1234

figure() { printf 'figure %s %s\n' "$1" "$2"; }
# cpu_share PID SECONDS: the process's CPU time (every thread, user and system) over SECONDS, as a
# share of one core in percent.
cpu_share() {
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    sleep "$2"
    after=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    awk -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.1f", (b - a) * 100 / hz / s }'
}
# peak_kb PID NAME: VmHWM of the process, in kB; its memory map is kept as $ARTIFACTS/bench_NAME.smaps,
# to see where the memory is when a figure misses its goal.
peak_kb() {
    cat "/proc/$1/smaps" >"$ARTIFACTS/bench_$2.smaps" 2>/dev/null || true
    awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"
}

e2e_start_xvfb

e2e_log "kestrava-server with $STARS stars, the demo account, one for the timing alone and $SESSIONS for the load"
{
    printf '%s %s\n' "$DEMO_LOGIN" "$DEMO_PASSWORD"
    for i in $(seq 0 "$SESSIONS"); do printf 'load%d %s\n' "$i" "$LOAD_PASSWORD"; done
} >"$E2E_TEMP/accounts.txt"
: >"$SERVER_LOG"
"$KESTRAVA_BUILD/kestrava-server" --listen 127.0.0.1 --port 443 --accounts "$E2E_TEMP/accounts.txt" \
    --seed 7 --stars "$STARS" --shape disc --keepalive-ms 0 --log "$SERVER_LOG" >"$E2E_TEMP/server.stdout" 2>&1 &
SERVER_PID=$!
E2E_PIDS+=("$SERVER_PID")
e2e_wait_event '^listening ' 60 >/dev/null
e2e_server_events | grep '^galaxy ' >&2
figure server_peak_idle_kb "$(peak_kb "$SERVER_PID" server_idle)"

# bare_run MODE TITLE FIGURE CHECK: one bare window (MODE 1 is the idle one), its peak as FIGURE once
# it has drawn frames at the client's period; CHECK is the colour test of its frames.
bare_run() {
    e2e_log "the bare window ($2)"
    local bare_dir bare_pid bare_win bare_shot
    bare_dir=$(e2e_workdir)
    (cd "$bare_dir" && KESTRAVA_BARE_IDLE=$1 exec "$KESTRAVA_BUILD/bench/bare_window") >"$bare_dir/stdout.log" 2>&1 &
    bare_pid=$!
    E2E_PIDS+=("$bare_pid")
    bare_win=$(e2e_find_window "$2" 60)
    sleep 2  # frames at the client's period, as the client draws before its peak is read
    bare_shot=$(e2e_screenshot "$bare_win" "bench_$3")
    [ "$(e2e_count_where "$bare_shot" 100x100+400+300 "$4")" -gt 9000 ] ||
        e2e_fail "the bare window shows no frames of its own (see $bare_shot)"
    # The drawing one also shows its line of text, white over the blue quad.
    if [ "$1" = 0 ] && [ "$(e2e_count_where "$bare_shot" 200x12+0+2 'r>0.9 && g>0.9')" -lt 20 ]; then
        e2e_fail "the bare window draws no text (see $bare_shot)"
    fi
    figure "$3_peak_kb" "$(peak_kb "$bare_pid" "$3")"
    figure "$3_cpu_pct" "$(cpu_share "$bare_pid" 4)"
    e2e_close "$bare_win"
    e2e_wait_exit "$bare_pid" 30
    [ "$EXIT_CODE" = 0 ] || e2e_fail "the bare window ended with exit code $EXIT_CODE"
}
# Started as the client starts: the font lists, then a textured full-window quad and a text line
# each frame. The quad is blue (0, 0.2, 0.4) over a black clear.
bare_run 0 "Kestrava bare window" bare 'b>0.3 && r<0.1 && g>0.1'
# Clearing only, to blue: the software GL never builds its drawing code there.
bare_run 1 "Kestrava bare idle window" bare_idle 'b>0.3 && r<0.1'
# The drawing one again with single-threaded software GL, for its share of a core that way.
LP_NUM_THREADS=0 bare_run 0 "Kestrava bare window" bare_single 'b>0.3 && r<0.1 && g>0.1'

e2e_log "the client: login form, then the demo account"
dir=$(e2e_workdir)
client_start "$dir"
form_settled bench_login_form
figure client_peak_form_kb "$(peak_kb "$PROGRAM_PID" client_form)"
e2e_log "a key to its glyph in the open login field, against the frame period while a field is open"
e2e_geometry "$MAIN_WIN"
python3 "$BENCH_DIR/watch_keys.py" "$WIN_X" "$WIN_Y" $((FORM_X + 75)) $((FORM_Y + 264)) >"$E2E_TEMP/keys.log" ||
    e2e_fail "the keys were not timed on screen"
cat "$E2E_TEMP/keys.log" >&2
keys=$(awk '$1 == "key_ms" { print $2 }' "$E2E_TEMP/keys.log" | sort -n)
figure field_frame_period_ms "$(awk '$1 == "frame_period_ms" { print $2 }' "$E2E_TEMP/keys.log")"
figure key_to_glyph_ms "$(awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' <<<"$keys")"
figure key_to_glyph_max_ms "$(tail -n 1 <<<"$keys")"
figure paste_to_glyph_ms "$(awk '$1 == "paste_ms" { print $2 }' "$E2E_TEMP/keys.log")"
xdotool key ctrl+a BackSpace
sleep 0.3
e2e_type "$DEMO_LOGIN"
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
e2e_geometry "$MAIN_WIN"
# shellcheck disable=SC2086
set -- $CONNECT
xdotool mousemove --sync $((WIN_X + $1)) $((WIN_Y + $2))
sleep 0.3
e2e_server_mark
python3 "$BENCH_DIR/watch_map.py" "$WIN_X" "$WIN_Y" "$dir" 120 >"$E2E_TEMP/watch.log" || {
    cat "$E2E_TEMP/watch.log" >&2
    e2e_fail "the map was not timed on screen"
}
cat "$E2E_TEMP/watch.log" >&2
e2e_wait_event "^map $DEMO_LOGIN " 30 >&2
awk '{ t[$1] = $2 } END {
    printf "figure click_to_map_ms %.1f\n", (t["map"] - t["click"]) * 1000
    printf "figure click_to_usermap_ms %.1f\n", (t["usermap"] - t["click"]) * 1000
    printf "figure usermap_to_map_ms %.1f\n", (t["map"] - t["usermap"]) * 1000
}' "$E2E_TEMP/watch.log"
sleep 2  # frames of the map
shot bench_map_on_screen
e2e_log "the map on screen: $SHOT"
figure client_peak_map_kb "$(peak_kb "$PROGRAM_PID" client_map)"
figure usermap_bytes "$(stat -c %s "$dir/usermap.bin")"
# Resting on the map at the default zoom, the pointer still, nothing moving.
figure client_idle_map_cpu_pct "$(cpu_share "$PROGRAM_PID" 5)"
client_close

e2e_log "the client again with single-threaded software GL, its map from usermap.bin"
single_dir=$(e2e_workdir)
cp "$dir/usermap.bin" "$single_dir/"
export LP_NUM_THREADS=0
client_start "$single_dir"
form_settled bench_single_login_form
e2e_type "$DEMO_LOGIN"
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
click_at "$CONNECT"
shot_until bench_single_map "the map did not show after the login" eval '! form_shown && ! overlay_shown'
sleep 2
figure client_idle_map_single_cpu_pct "$(cpu_share "$PROGRAM_PID" 5)"
client_close
unset LP_NUM_THREADS

e2e_log "the same bytes inflated, parsed and saved alone, in a folder beside the client's"
alone_dir=$(e2e_workdir)
(cd "$alone_dir" && "$KESTRAVA_BUILD/bench/map_alone" 443 load0 "$LOAD_PASSWORD") | tee "$E2E_TEMP/alone.log" >&2 ||
    e2e_fail "map_alone failed"
sed -n 's/^inflate, parse and save alone: \([0-9.]*\) ms.*first \([0-9.]*\)).*/figure alone_ms \1\nfigure alone_first_ms \2/p' \
    "$E2E_TEMP/alone.log"
sed -n 's/^login and download over the wire alone: \([0-9.]*\) ms/figure wire_alone_ms \1/p' "$E2E_TEMP/alone.log"

e2e_log "$SESSIONS sessions at once"
figure server_peak_before_load_kb "$(peak_kb "$SERVER_PID" server_before_load)"
timeout 300 "$KESTRAVA_BUILD/bench/load_sessions" --port 443 --sessions "$SESSIONS" --prefix load \
    --password "$LOAD_PASSWORD" --seconds 120 --sources 20 | tee "$E2E_TEMP/load.log" >&2 || e2e_fail "not every session succeeded"
sed -n 's/^sessions a second: \([0-9.]*\)$/figure sessions_per_second \1/p' "$E2E_TEMP/load.log"
sed -n 's/^\([0-9]*\) sessions at once: \([0-9]*\) complete in \([0-9.]*\) s$/figure load_sessions \1\nfigure load_complete \2\nfigure load_seconds \3/p' \
    "$E2E_TEMP/load.log"
figure server_peak_kb "$(peak_kb "$SERVER_PID" server_load)"
e2e_stop_server
e2e_log "done"
