# Scenario: the server process stops (SIGSTOP) in game after four keep-alives at 5 s; its system
# still acknowledges every byte, so only the keep-alive rhythm tells it: the player presses the
# toolbar's refresh, and the lost-connection box comes within 45 + 5 s of the stop on both builds,
# the log saying "no keep-alive for 45 s, the server sent one every 5.0 s" (or a tenth or two off,
# as measured).
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/link_steps.sh"

E2E_SERVER_ARGS=(--keepalive-ms 5000)
e2e_start_xvfb
e2e_start_server
link_client_start hung

e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^request 5,11$" 60 >/dev/null
shot_until hung_in_game "the waiting box stays after the login" eval '! overlay_shown'
click_at "$HOME_STAR"  # selects a star for the refresh
e2e_server_mark
for k in 1 2 3; do e2e_wait_event "^keepalive " 20 >/dev/null; e2e_server_mark; done
e2e_wait_event "^keepalive " 20 >/dev/null
kill -STOP "$SERVER_PID"
start=$(now)
click_at "$TOOLBAR_REFRESH"
told_within hung_refresh "$LOST_TEXT" 50 "$start"
kill -CONT "$SERVER_PID"
# The period is what the client measured between three keep-alives: on a loaded machine they come
# a little late or early.
log_matches 'connection lost: no keep-alive for 45 s, the server sent one every (4\.[89]|5\.[012]) s'
client_close
e2e_log "PASS"
