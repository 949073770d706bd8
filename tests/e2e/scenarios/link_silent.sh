# Scenario: a live link on which a server without keep-alives is silent (server stopped, its
# system still answering) keeps its session: 60 s, past the socket's keep-alive round (15 s idle,
# then 6 probes 5 s apart) and the 45 s that end a silence after a keep-alive rhythm, which this
# server never showed; then it carries a request. A longer silence changes nothing: the client
# waits for nothing then (the unit tests hold the clock for ten minutes and an hour).
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/link_steps.sh"

e2e_start_xvfb
e2e_start_server
link_client_start silent

e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^request 5,11$" 60 >/dev/null
shot_until silent_in_game "the waiting box stays after the login" eval '! overlay_shown'
kill -STOP "$SERVER_PID"
kept_for silent_stopped 60
kill -CONT "$SERVER_PID"
still_carries silent_after
client_close
e2e_log "PASS"
