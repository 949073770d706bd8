# Scenario: a hostile server's small messages that would cost the client a great deal. After the
# login and the map download, the peer between the client and kestrava-server (hostile_peer.py)
# plays its cases one by one: zlib bombs in the search reply and the lists, a reply that names one
# star 60,000 times, 8,000 own planets on one star, an empty map nobody asked for, and a burst of
# 1,000 refusals. After each the log names the message dropped or cut and a 60 px drag still moves
# the picture; the search reply that comes while the player writes a probe target leaves it alone; the burst gives one box and the client ends the connection itself; the star cache
# keeps the map; SIGTERM ends the client at once.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/map_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/dialog_steps.sh"

e2e_start_xvfb
e2e_start_server --hostile
dir=$(e2e_workdir)
log="$dir/kestrava.log"

# log_says PATTERN: a line of kestrava.log matches the extended regular expression, within 30 s.
log_says() {
    for _ in $(seq 300); do
        grep -q -E -- "$1" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# drag_moves NAME: a 60 px drag of the map changes the picture.
drag_moves() {
    local before changed
    shot "hostile_${1}_before"
    before=$SHOT
    drag 420 420 60 0
    shot "hostile_${1}_after"
    changed=$(compare -metric AE "$before" "$SHOT" null: 2>&1 | awk '{ printf "%d", $1 }' || true)
    [ "${changed:-0}" -gt 200 ] || e2e_fail "$1: a 60 px drag changed ${changed:-no} pixels: the window does not follow"
    e2e_log "$1: the drag changed $changed pixels"
}

# play NAME PATTERN...: the peer sends the case; the log has a line for each pattern; a drag moves.
play() {
    local name=$1 pattern
    shift
    touch "$GATE_DIR/go-$name"
    e2e_wait_file "$GATE_DIR/sent-$name" 30 || e2e_fail "the peer did not send $name: $(cat "$E2E_TEMP/gate.log")"
    for pattern in "$@"; do
        log_says "$pattern" || { tail -5 "$log" >&2; e2e_fail "$name: the log does not say '$pattern'"; }
    done
    kill -0 "$PROGRAM_PID" 2>/dev/null || e2e_fail "the client ended after $name"
    drag_moves "$name"
}

e2e_log "log in; the map is downloaded"
client_start "$dir"
e2e_server_mark
log_in_as_demo hostile_login
e2e_wait_file "$GATE_DIR/ready" 120 || e2e_fail "the peer never saw the map download end"
wait_in_game hostile_in_game
cache=$(stat -c %s "$dir/usermap.bin")
[ "$cache" -gt 0 ] || e2e_fail "no star cache after the download"

cap='dropped: inflates past its [0-9]+-byte cap'
play search_bomb "message \(2,16\) search reply, [0-9]+ bytes: $cap"

e2e_log "the probe dialog open with a target typed: the search reply that comes meanwhile leaves it"
click_at "$TOOLBAR_PROBE"
shot_until hostile_probe_open "the probe dialog does not open" probe_dialog_shown
retype_in "$PROBE_TARGET" "456:4"
click_at "$PROBE_BLANK"  # the field closes and its text is drawn
shot hostile_probe_typed
expect "the target field shows what was typed" probe_target_shown
target_crop() { convert "$SHOT" -crop 115x14+22+122 +repage "$ARTIFACTS/${KESTRAVA_CLIENT}_hostile_target_$1.png"; }
target_crop typed
play search_repeats "message \(2,16\) search reply, [0-9]+ bytes: 59999 star numbers named again"
shot hostile_probe_after_reply
target_crop after_reply
changed=$(compare -metric AE "$ARTIFACTS/${KESTRAVA_CLIENT}_hostile_target_typed.png" \
    "$ARTIFACTS/${KESTRAVA_CLIENT}_hostile_target_after_reply.png" null: 2>&1 | awk '{ printf "%d", $1 }' || true)
[ "${changed:-1}" = 0 ] || e2e_fail "the probe target changed under the player ($changed pixels) when the search reply came"
click_at "$TOOLBAR_PROBE"
play fields_bomb "message \(5,3\) own fleets, [0-9]+ bytes: $cap"
play records_bomb "message \(2,7\) planet list, [0-9]+ bytes: $cap"
play other_lists "message \(3,3\) alliance, [0-9]+ bytes: $cap" "message \(5,5\) other fleets, [0-9]+ bytes: $cap" \
    "message \(5,7\) standing fleets, [0-9]+ bytes: $cap" "message \(5,11\) probes, [0-9]+ bytes: $cap"
play own_planets
play empty_map "message \(2,5\) map chunk, 0 bytes: dropped: no map download was asked for"

e2e_log "a burst of 1,000 refusals: one box, and the client ends the connection"
touch "$GATE_DIR/go-refusals"
e2e_wait_file "$GATE_DIR/client-closed" 30 || e2e_fail "the client kept the connection after the refusal"
expect_message_box hostile_refusal "$WRONG_DIGEST_TEXT"
log_says "the client ends the connection" || e2e_fail "the log does not say the client ended the connection"
log_says "message \(1,4\) wrong digest, 0 bytes: dropped: it came after the server's last word" ||
    e2e_fail "the log does not name the refusals dropped after the first"
sleep 2
second=$(xdotool search --onlyvisible --name "^$BOX_CAPTION\$" 2>/dev/null | head -1 || true)
[ -z "$second" ] || { e2e_shoot "$ARTIFACTS/${KESTRAVA_CLIENT}_hostile_second_box.png"; e2e_fail "a second box came"; }
shot_until hostile_back_at_form "the login form does not come back" form_shown
[ "$(stat -c %s "$dir/usermap.bin")" = "$cache" ] || e2e_fail "usermap.bin changed size: the empty map replaced it"

e2e_log "SIGTERM ends it within 2 s"
kill -TERM "$PROGRAM_PID"
e2e_wait_exit "$PROGRAM_PID" 2
[ "$EXIT_CODE" != 124 ] || e2e_fail "the client still runs 2 s after SIGTERM"
e2e_log "exit code $EXIT_CODE after SIGTERM"
if [ "$KESTRAVA_CLIENT" = linux ]; then
    [ "$EXIT_CODE" = 0 ] || e2e_fail "exit code $EXIT_CODE after SIGTERM, not 0"
fi
[ "$(stat -c %s "$dir/usermap.bin")" = "$cache" ] || e2e_fail "usermap.bin changed size at exit"
cp "$log" "$ARTIFACTS/${KESTRAVA_CLIENT}_hostile_kestrava.log"
e2e_log "PASS"
