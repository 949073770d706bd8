# Scenario: the log a player sends. A wrong password, a start with the right one that downloads
# the map, and a connect with no server listening: kestrava.log in the client's folder says each,
# every line starts with the date and time, and no password nor anything made from it is there.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

WRONG_PASSWORD=Wr0ngHorse

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)
log="$dir/kestrava.log"

e2e_log "first start: a wrong password is refused"
client_start "$dir"
form_settled log_first_start
type_into "$LOGIN_FIELD" "$DEMO_LOGIN"
type_into "$PASSWORD_FIELD" "$WRONG_PASSWORD"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^refuse 1,4 $DEMO_LOGIN$" 60 >/dev/null
expect_message_box log_box_wrong_password "$WRONG_DIGEST_TEXT"
form_settled log_after_refusal
client_close

e2e_log "next start: the saved login, the right password, the map is downloaded"
client_start "$dir"
form_settled log_second_start
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
shot_until log_in_game "the waiting box stays after the download" eval '! overlay_shown'
client_close

e2e_log "no server listening"
e2e_stop_server
client_start "$dir"
form_settled log_third_start
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
click_at "$CONNECT"
expect_message_box log_box_no_server "$NO_SERVER_TEXT"
client_close

e2e_log "the log says what happened"
[ -s "$log" ] || e2e_fail "no kestrava.log beside client.bin in $dir"
cp "$log" "$ARTIFACTS/${KESTRAVA_CLIENT}_kestrava.log"
untimed=$(grep -c -v -E '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} ' "$log" || true)
[ "$untimed" = 0 ] || e2e_fail "$untimed lines of kestrava.log do not start with a time"
for event in "client started" "load client.bin: not there or not readable" "connecting to 127.0.0.1:443" \
    "connected to 127.0.0.1:443" "login: challenge answered" "login refused: wrong digest" \
    "the client ends the connection: the server has had its last word" "login accepted, no stars held" "map download started, 0 stars held" \
    "connection lost: closed by the client after the server's last word" "connection lost: closed by the client" "client stopped, exit code 0" "connection to 127.0.0.1:443 failed" \
    "platform: connect to 127.0.0.1:443 failed"; do
    grep -q -F -- "$event" "$log" || { cat "$log" >&2; e2e_fail "kestrava.log does not say '$event'"; }
done
grep -q -E 'map download ended: [1-9][0-9]* bytes of map text, [1-9][0-9]* stars' "$log" ||
    { cat "$log" >&2; e2e_fail "kestrava.log does not give the downloaded map's size and stars"; }

# Neither password, as typed or in any scrambled or hashed form: a digest, the scrambled password
# and the stored salt are all long runs of hexadecimal digits, which no log line has.
for secret in "$DEMO_PASSWORD" "$WRONG_PASSWORD" Vt4kQ9rZe K7q2Xv9Lm4Rt8Wz1Np6Ys; do
    if grep -q -a -F -- "$secret" "$log"; then e2e_fail "kestrava.log holds the secret '$secret'"; fi
done
if grep -q -a -E '[0-9A-Fa-f]{16}' "$log"; then
    e2e_fail "kestrava.log holds a long hexadecimal run: $(grep -a -o -E '[0-9A-Fa-f]{16,}' "$log" | head -1)"
fi
e2e_log "PASS"
