# Scenario: the link dies in game, then a star click. The server sends a keep-alive every 5 s;
# once they stop, three periods but never less than 45 s of silence end the connection, on both
# builds alike (on Linux the socket's bound of unacknowledged data may tell it first, as soon):
# the lost-connection box within 45 + 5 s of the drop. The 45 s are fixed, not a setting.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/link_steps.sh"

E2E_SERVER_ARGS=(--keepalive-ms 5000)
e2e_start_xvfb
e2e_start_server
link_client_start dead_in_game

e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
shot_until dead_in_game "the waiting box stays after the download" eval '! overlay_shown'
# Three keep-alives after the login show the rhythm; the drop comes right after one.
e2e_server_mark
for k in 1 2 3; do e2e_wait_event "^keepalive " 20 >/dev/null; e2e_server_mark; done
e2e_wait_event "^keepalive " 20 >/dev/null
drop_link
start=$(now)
click_at "$HOME_STAR"
told_within dead_in_game_click "$LOST_TEXT" 50 "$start"
mend_link
grep -a -E "connection lost: (no keep-alive for 45 s|receive failed)" "$dir/kestrava.log" >&2 ||
    e2e_fail "the log does not say why the connection was lost"
client_close
e2e_log "PASS"
