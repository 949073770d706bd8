# Scenario: a hostile server. After the login and the map download, the peer between the client
# and kestrava-server sends a few thousand malformed and extreme world messages (flood_peer.py).
# The client is the build with AddressSanitizer and UndefinedBehaviorSanitizer (the asan tree
# registers this scenario): it keeps drawing and answering keep-alives through the flood, ends
# with exit code 0 on the close area, leaves its three files whole and reports no fault.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/map_steps.sh"

[ "$KESTRAVA_CLIENT" = linux ] || e2e_fail "the flood runs against the Linux client's sanitizer build"
[[ "$(ldd "$KESTRAVA_BUILD/kestrava")" == *libasan* && "$(ldd "$KESTRAVA_BUILD/kestrava")" == *libubsan* ]] ||
    e2e_fail "$KESTRAVA_BUILD/kestrava is not built with AddressSanitizer and UndefinedBehaviorSanitizer"

e2e_start_xvfb
e2e_start_server --flood
dir=$(e2e_workdir)
# Every report goes to a file of its own; any such file fails the scenario. The suppressions are
# the system libraries' own allocations kept until exit (X, Mesa, SDL, FreeType, fontconfig).
reports="$dir/sanitizer-report"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$reports"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports"
export LSAN_OPTIONS="suppressions=$E2E_LIB/lsan_system_libraries.supp:print_suppressions=0"
reported() { compgen -G "$reports*" >/dev/null || grep -E -q 'runtime error|Sanitizer' "$dir/stdout.log"; }
# fail_with_reports WHY: the reports (a fault stops the client) are the first thing to read.
fail_with_reports() {
    if reported; then cat "$reports"* "$dir/stdout.log" >&2 2>/dev/null || true; fi
    e2e_fail "$1"
}

e2e_log "log in; the map is downloaded, then the flood starts"
client_start "$dir"
e2e_server_mark
log_in_as_demo flood_login
e2e_wait_file "$GATE_DIR/flooding" 120 || e2e_fail "the flood never started (no map download ended)"

e2e_log "while the flood lasts the client keeps drawing"
sleep 2
kill -0 "$PROGRAM_PID" 2>/dev/null || fail_with_reports "the client ended during the flood"
changed=$(e2e_frames_changed "$MAIN_WIN" flood_drawing)
[ "$changed" -gt 0 ] || e2e_fail "two screenshots half a second apart are the same: the client stopped drawing"
e2e_log "$changed pixels changed"

e2e_log "it answers every keep-alive of the flood, the last one after the flood too"
e2e_wait_file "$GATE_DIR/done" 600 || fail_with_reports "the flood did not end: the client stopped reading"
cat "$GATE_DIR/done" >&2
read -r _ sent < <(sed -n 1p "$GATE_DIR/done")
read -r _ asked _ answered < <(sed -n 2p "$GATE_DIR/done")
[ "$sent" -ge 2000 ] || e2e_fail "only $sent messages were sent"
[ "$answered" = "$asked" ] || e2e_fail "$answered of $asked keep-alives were answered"
kill -0 "$PROGRAM_PID" 2>/dev/null || fail_with_reports "the client ended after the flood"
park
changed=$(e2e_frames_changed "$MAIN_WIN" flood_after)
e2e_log "after the flood: $changed pixels changed in half a second"

e2e_log "the close area ends it with exit code 0"
# shellcheck disable=SC2086
e2e_click "$MAIN_WIN" $CLOSE_BUTTON
e2e_wait_exit "$PROGRAM_PID" 120
[ "$EXIT_CODE" = 0 ] || fail_with_reports "the client ended with exit code $EXIT_CODE (124: still running)"

e2e_log "its three files are whole"
size() { stat -c %s "$1"; }
[ "$(size "$dir/client.bin")" = 68 ] || e2e_fail "client.bin is $(size "$dir/client.bin") bytes, not 68"
[ "$(size "$dir/alliances.bin")" = 16000 ] || e2e_fail "alliances.bin is $(size "$dir/alliances.bin") bytes, not 16000"
stars=$(size "$dir/usermap.bin")
[ "$stars" -gt 0 ] && [ $((stars % 220)) = 0 ] || e2e_fail "usermap.bin is $stars bytes, not whole 220-byte records"
leftovers=$(find "$dir" -maxdepth 1 -name '*.tmp')
[ -z "$leftovers" ] || e2e_fail "temporary files were left: $leftovers"
python3 "$E2E_LIB/map_view.py" list "$dir/usermap.bin" >/dev/null || e2e_fail "usermap.bin does not read back"

e2e_log "no sanitizer report"
if reported; then fail_with_reports "the sanitizers reported the faults above"; fi
e2e_log "PASS"
