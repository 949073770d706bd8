# Scenario: the server stopped (SIGSTOP) before the login: its system still acknowledges the
# bytes, so only the client's wait for the login's answer tells it: the lost-connection box within
# login_timeout (here 5 s; its default of 30 s is held by the unit tests) plus 5 s, and the log
# names the cause.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/link_steps.sh"

E2E_CLIENT_INI=$'login_timeout = 5\n'
e2e_start_xvfb
e2e_start_server
link_client_start dead_login

kill -STOP "$SERVER_PID"
start=$(now)
click_at "$CONNECT"
told_within dead_server_stopped "$LOST_TEXT" 10 "$start"
kill -CONT "$SERVER_PID"
log_says "connection lost: no answer to the login within 5 s"
client_close
e2e_log "PASS"
