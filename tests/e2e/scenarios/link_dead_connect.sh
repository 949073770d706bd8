# Scenario: the link is dead before the connect (every packet to or from port 443 dropped): the
# port-443 box within the connect's limit, here shortened to 3 s (its default of 15 s is held by
# the unit tests), plus 5 s; the login form comes back. A name that does not resolve is told by
# its own box, which sends the player to the setting rather than to the firewall.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/link_steps.sh"

# box_size SECONDS: the size of the link box that comes within SECONDS. Under Wine the text of
# each box is read back; on Linux the two boxes are told apart by their size (three lines of text
# against two).
box_size() {
    local box WIDTH HEIGHT X Y SCREEN WINDOW
    box=$(e2e_poll_window "$BOX_CAPTION" "$1")
    [ -n "$box" ] || e2e_fail "no box within $1 s"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    echo "${WIDTH}x$HEIGHT"
}

E2E_CLIENT_INI=$'connect_timeout = 3\n'
e2e_start_xvfb
e2e_start_server
link_client_start dead_connect

e2e_log "the link is dead before the connect"
drop_link
start=$(now)
click_at "$CONNECT"
port_box=$(box_size 13)
told_within dead_before_connect "$NO_SERVER_TEXT" 8 "$start"
mend_link
log_says "connection to 127.0.0.1:443 failed"
client_close

e2e_log "a server name that does not resolve"
E2E_SERVER_NAME=no-such-host.invalid
link_client_start no_such_name
start=$(now)
click_at "$CONNECT"
name_box=$(box_size 13)
told_within no_such_name "$NAME_TEXT" 8 "$start"
e2e_log "the port box is $port_box, the name box $name_box"
[ "$port_box" != "$name_box" ] || e2e_fail "the name that does not resolve got the port-443 box ($name_box)"
log_says "connection to no-such-host.invalid:443 failed: the name has no IPv4 address"
client_close
e2e_log "PASS"
