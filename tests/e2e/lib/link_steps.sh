# Steps of the scenarios about the link to the server (tests/e2e/scenarios/link_*.sh): a dead
# link, a stopped server, and sessions the client must keep. Source after lib_server.sh and
# login_steps.sh. Every packet to or from port 443 can be dropped inside the scenario's network
# namespace (iptables), so both ends keep real TCP sockets that hear nothing.

LOST_TEXT="Соединение с сервером потеряно."
NAME_TEXT="Имя сервера не найдено. Проверьте параметр server в файле kestrava.ini"  # two lines, read back as one
HOME_STAR="512 368"
TOOLBAR_FLEETS="904 68"   # asks the server for the fleet lists again
TOOLBAR_RELOAD="844 68"   # asks for the map again, once a day
TOOLBAR_REFRESH="874 68"  # asks for the selected star's planets

drop_link() { iptables -A INPUT -p tcp --dport 443 -j DROP && iptables -A INPUT -p tcp --sport 443 -j DROP; }
mend_link() { iptables -F INPUT; }
now() { date +%s.%N; }
since() { python3 -c "import sys; print(round(float(sys.argv[2]) - float(sys.argv[1]), 1))" "$1" "$(now)"; }

# link_client_start: the client in a fresh folder, its log kept with the others on a failure,
# the form filled in with the demo account. Sets dir.
link_client_start() {
    dir=$(e2e_workdir)
    ln -sfn "$dir/kestrava.log" "$E2E_TEMP/client-kestrava.log"
    client_start "$dir"
    form_settled "$1_form"
    e2e_type "$DEMO_LOGIN"
    type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
}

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

# kept_for NAME SECONDS: no box comes for SECONDS, and the map is still shown after them.
kept_for() {
    local box
    box=$(e2e_poll_window "$BOX_CAPTION" "$2")
    if [ -n "$box" ]; then
        shot "$1_box"
        e2e_fail "$1: a box came within $2 s on a session the client must keep (see $SHOT)"
    fi
    shot "$1"
    expect "$1: the map is still shown after $2 s" eval '! form_shown'
}

# still_carries NAME: the session carries a request afterwards (the fleet lists, asked again).
still_carries() {
    e2e_server_mark
    click_at "$TOOLBAR_FLEETS"
    e2e_wait_event "^request 5,3$" 30 >/dev/null || e2e_fail "$1: the session no longer carries a request"
}

# log_says TEXT: the client's log has a line with TEXT.
log_says() { grep -a -q -F "$1" "$dir/kestrava.log" || e2e_fail "the client's log does not say '$1'"; }
# log_matches REGEX: as log_says, for a line with a measured figure in it (an extended regex).
log_matches() { grep -a -q -E "$1" "$dir/kestrava.log" || e2e_fail "the client's log has no line like '$1'"; }
