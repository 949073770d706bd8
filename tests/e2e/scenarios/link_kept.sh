# Scenario: sessions a game server may hold that the client keeps, each with no box:
# - the challenge (1,1) comes again after the login was accepted; the client answers it, and no
#   verdict follows (login_timeout here 5 s: the wait that cut it ran out after that);
# - a planet list (2,7) the server leaves unanswered (it is not repeated for 600 s);
# - the toolbar's reload (2,5), with the stars held, that the server ignores (it may allow one
#   map a day; download_timeout here 5 s).
# All three are held together for 50 s, past every limit that ended them (5 s, 5 s and the 45 s
# of a request without a byte back where the system does not bound unacknowledged data), then
# the session carries a request. The first connect downloads the map; the server is then started
# again to ignore requests, and the second connect holds the stars, so the reload asks.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/link_steps.sh"

E2E_CLIENT_INI=$'login_timeout = 5\ndownload_timeout = 5\n'
e2e_start_xvfb
e2e_start_server
link_client_start kept

e2e_log "the first session downloads the map"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
shot_until kept_first "the waiting box stays after the download" eval '! overlay_shown'
e2e_stop_server
expect_message_box kept_server_restarted "$LOST_TEXT"
form_settled kept_form_again

e2e_log "the server now challenges again after the login and leaves (2,7) and (2,5) unanswered"
E2E_SERVER_ARGS=(--rechallenge --unanswered 2,7 --unanswered 2,5)
SERVER_MARK=0  # the new server's log starts empty
e2e_start_server
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^challenge again " 30 >/dev/null
e2e_wait_event "^request 5,11$" 30 >/dev/null
shot_until kept_in_game "the waiting box stays after the login" eval '! overlay_shown'
# The answer to the second challenge: the second (1,2) of this connection.
for _ in $(seq 300); do
    [ "$(e2e_server_events | grep -c -x 'request 1,2')" -ge 2 ] && break
    sleep 0.1
done
[ "$(e2e_server_events | grep -c -x 'request 1,2')" -ge 2 ] || e2e_fail "the challenge after the login was not answered"
click_at "$HOME_STAR"        # selected (its planets were asked in the first session)
click_at "$TOOLBAR_REFRESH"  # and asked again
e2e_wait_event "^unanswered 2,7$" 30 >/dev/null
click_at "$TOOLBAR_RELOAD"
e2e_wait_event "^unanswered 2,5$" 30 >/dev/null
kept_for kept_unanswered 50
still_carries kept_after
client_close
e2e_log "PASS"
