# Scenario: the link to the server dies, or the server stops answering, at each stage of a session,
# with the client's default settings. Every packet to or from port 443 is dropped inside this
# scenario's network namespace (iptables), so both ends keep real TCP sockets that hear nothing.
# 1. Dead before the connect: the port-443 box within 20 s.
# 2. The server stopped (SIGSTOP) before the login: the lost-connection box within 90 s.
# 3. Dead while the map downloads (the end held by the relay): the overlay showed the bytes that
#    had come; the lost-connection box within 90 s.
# 4. Dead in game, then a star click: the lost-connection box within 90 s.
# 5. A live link on which the server stays silent (server and relay stopped, their system still
#    answering) for 70 s, past the socket's keep-alive round: the session is kept and carries a
#    request afterwards. The client waits for nothing then, so a longer silence changes nothing
#    (the unit tests hold the clock for ten minutes and an hour).
# Each loss is told by one box, and the login form comes back.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

LOST_TEXT="Соединение с сервером потеряно."
HOME_STAR="512 368"
TOOLBAR_FLEETS="904 68"  # asks the server for the fleet lists again

e2e_start_xvfb
e2e_start_server --gate
GATE_PID=${E2E_PIDS[${#E2E_PIDS[@]}-2]}
dir=$(e2e_workdir)
ln -s "$dir/kestrava.log" "$E2E_TEMP/client-kestrava.log"  # kept with the other logs on a failure

drop_link() { iptables -A INPUT -p tcp --dport 443 -j DROP && iptables -A INPUT -p tcp --sport 443 -j DROP; }
mend_link() { iptables -F INPUT; }
now() { date +%s.%N; }
since() { python3 -c "import sys; print(round(float(sys.argv[2]) - float(sys.argv[1]), 1))" "$1" "$(now)"; }

# told_within NAME TEXT SECONDS START: the box TEXT comes within SECONDS of START; it is
# photographed as NAME and closed, no second box follows, and the login form is back.
told_within() {
    local box elapsed
    box=$(e2e_poll_window "$BOX_CAPTION" $(($3 + 10)))
    elapsed=$(since "$4")
    [ -n "$box" ] || e2e_fail "$1: no box within $(($3 + 10)) s"
    e2e_log "$1: told after $elapsed s (at most $3)"
    python3 -c "import sys; sys.exit(float(sys.argv[1]) > float(sys.argv[2]))" "$elapsed" "$3" ||
        e2e_fail "$1: told after $elapsed s, more than $3 s"
    expect_message_box "$1" "$2"
    if [ -n "$(e2e_poll_window "$BOX_CAPTION" 3)" ]; then e2e_fail "$1: a second box followed the first"; fi
    form_settled "$1_form"
    expect "$1: the login form is back" form_shown
}

# The overlay's text reaches past "Loading map... ": the kilobytes that have come are written there.
loading_bytes_shown() {
    [ "$(e2e_count_where "$SHOT" 60x16+403+340 'r>0.55 && g>0.55 && b>0.55')" -gt 30 ]
}

client_start "$dir"
form_settled dead_form
e2e_type "$DEMO_LOGIN"
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"

e2e_log "1. the link is dead before the connect"
drop_link
start=$(now)
click_at "$CONNECT"
told_within dead_before_connect "$NO_SERVER_TEXT" 20 "$start"
mend_link

e2e_log "2. the server is stopped before the login"
kill -STOP "$SERVER_PID" "$GATE_PID"
start=$(now)
click_at "$CONNECT"
told_within dead_server_stopped "$LOST_TEXT" 90 "$start"
kill -CONT "$SERVER_PID" "$GATE_PID"

e2e_log "3. the link dies while the map downloads"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_map_held
sleep 1
shot dead_loading
expect "the overlay shows the bytes of the map that have come" loading_bytes_shown
drop_link
start=$(now)
told_within dead_during_download "$LOST_TEXT" 90 "$start"
mend_link
[ ! -e "$dir/usermap.bin" ] || e2e_fail "a star cache was written from a download that never ended"
e2e_release_map

e2e_log "4. the link dies in game, then a star click"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
shot_until dead_in_game "the waiting box stays after the download" eval '! overlay_shown'
drop_link
start=$(now)
click_at "$HOME_STAR"
told_within dead_in_game_click "$LOST_TEXT" 90 "$start"
mend_link

e2e_log "5. a live link on which the server is silent keeps its session"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^request 5,11$" 60 >/dev/null
shot_until silent_in_game "the waiting box stays after the login" eval '! overlay_shown'
kill -STOP "$SERVER_PID" "$GATE_PID"
if [ -n "$(e2e_poll_window "$BOX_CAPTION" 70)" ]; then
    kill -CONT "$SERVER_PID" "$GATE_PID"
    e2e_fail "a box came while the server was silent on a live link"
fi
kill -CONT "$SERVER_PID" "$GATE_PID"
click_at "$TOOLBAR_FLEETS"
e2e_wait_event "^request 5,3$" 30 >/dev/null
shot silent_still_in_game
expect "the map is still shown after the silence" eval '! form_shown'

e2e_log "the client's log names each cause"
grep -a -E "connection lost|connect to|failed" "$dir/kestrava.log" >&2 || true
grep -a -q "no answer to the login within 30 s" "$dir/kestrava.log" ||
    e2e_fail "the log does not say the login went unanswered"
client_close
e2e_log "PASS"
