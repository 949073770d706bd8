# Scenario: the display goes away, or the system asks the client to end, whatever it is showing.
# The X server stops under the client at the login form, in game with the lost-connection box up
# (the socket thread waits in it) and with the paid search's Yes/No box up (the main thread waits
# in it): each time the client ends at once. SIGTERM with either box up ends it as a close does:
# the box goes, no other box appears while it stops, the files are saved, exit code 0.
# KESTRAVA_CLIENT says which client runs: linux or wine. Under Wine the display's loss is Wine's
# own affair: Kestrava.exe has no X connection and gets no word of it. Wine's X driver ends the
# process when no box is up (checked here); with a box up its exit was seen to hang in Wine
# itself, which no Windows program can mend, so those two steps run for the Linux client only.
# The lines in the log are the Linux client's.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/dialog_steps.sh"

PRICE_CAPTION="Search Request"

# in_state NAME STATE: a fresh client in STATE: form (the login form), lost_box (in game, the server
# gone and its box up) or price_box (in game, the paid search's box up).
in_state() {
    [ -n "$SERVER_PID" ] || e2e_start_server
    dir=$(e2e_workdir)
    client_start "$dir"
    case "$2" in
    form) form_settled "$1_form" ;;
    lost_box)
        log_in_with_map "$1"
        e2e_stop_server
        [ -n "$(e2e_poll_window "$BOX_CAPTION" 30)" ] || e2e_fail "no lost-connection box"
        ;;
    price_box)
        log_in_with_map "$1"
        click_at "$TOOLBAR_SEARCH"
        shot_until "$1_search_open" "the search box does not open" search_box_shown
        click_at "$SEARCH_KIND_SERVER"
        e2e_geometry "$MAIN_WIN"
        # The press shows the box and waits in it, so the click cannot wait for the press to end.
        xdotool mousemove --sync $((WIN_X + 200)) $((WIN_Y + 75)) click 1
        [ -n "$(e2e_poll_window "$PRICE_CAPTION" 30)" ] || e2e_fail "no price box"
        ;;
    esac
    sleep 0.5
    e2e_shoot "$ARTIFACTS/${KESTRAVA_CLIENT}_$1_before.png"
}

# display_goes NAME: the X server stops; the client must end within 15 s.
display_goes() {
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
    e2e_wait_exit "$PROGRAM_PID" 15
    [ "$EXIT_CODE" != 124 ] || e2e_fail "$1: the client still runs 15 s after the display went away"
    if [ "$KESTRAVA_CLIENT" = linux ]; then
        [ "$EXIT_CODE" = 1 ] || e2e_fail "$1: exit code $EXIT_CODE after the display went away, not 1"
        grep -q -E 'platform: the connection to the display :[0-9]+ is lost: the client ends now, exit code 1' "$dir/kestrava.log" ||
            { tail -5 "$dir/kestrava.log" >&2; e2e_fail "$1: the log does not say the display went away"; }
    fi
    e2e_log "$1: ended, exit code $EXIT_CODE"
    if [ "$KESTRAVA_CLIENT" = wine ]; then wineserver -k 2>/dev/null || true; fi
    e2e_start_xvfb
}

# terminated NAME CAPTION: SIGTERM while the box CAPTION is up: it goes, no box appears while the
# client stops, and the client ends with exit code 0 and its files saved.
terminated() {
    local box id
    box=$(e2e_poll_window "$2" 5)
    [ -n "$box" ] || e2e_fail "$1: no box '$2' before SIGTERM"
    kill -TERM "$PROGRAM_PID"
    for _ in $(seq 150); do
        kill -0 "$PROGRAM_PID" 2>/dev/null || break
        for caption in "$BOX_CAPTION" "$PRICE_CAPTION"; do
            for id in $(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null || true); do
                [ "$id" = "$box" ] && continue
                e2e_shoot "$ARTIFACTS/${KESTRAVA_CLIENT}_$1_box_while_stopping.png"
                e2e_fail "$1: a box '$caption' appeared while the client stopped"
            done
        done
        sleep 0.1
    done
    e2e_wait_exit "$PROGRAM_PID" 1
    [ "$EXIT_CODE" != 124 ] || e2e_fail "$1: the client still runs 15 s after SIGTERM"
    if [ "$KESTRAVA_CLIENT" = linux ]; then
        [ "$EXIT_CODE" = 0 ] || e2e_fail "$1: exit code $EXIT_CODE after SIGTERM, not 0"
        for event in "platform: SIGTERM received: the client stops" "client stopped, exit code 0"; do
            grep -q -F "$event" "$dir/kestrava.log" || { tail -5 "$dir/kestrava.log" >&2; e2e_fail "$1: the log does not say '$event'"; }
        done
        for name in usermap.bin client.bin alliances.bin; do
            [ -s "$dir/$name" ] || e2e_fail "$1: $name was not saved"
        done
    fi
    e2e_log "$1: ended, exit code $EXIT_CODE"
}

e2e_start_xvfb
e2e_start_server

e2e_log "the display goes away under the login form"
in_state loss_form form
display_goes loss_form

if [ "$KESTRAVA_CLIENT" = linux ]; then
    e2e_log "the display goes away under the lost-connection box"
    in_state loss_lost_box lost_box
    display_goes loss_lost_box

    e2e_log "the display goes away under the price box"
    in_state loss_price_box price_box
    display_goes loss_price_box
fi

e2e_log "SIGTERM under the lost-connection box"
in_state term_lost_box lost_box
terminated term_lost_box "$BOX_CAPTION"

e2e_log "SIGTERM under the price box"
in_state term_price_box price_box
terminated term_price_box "$PRICE_CAPTION"
e2e_log "PASS"
