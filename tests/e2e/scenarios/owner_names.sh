# Scenario: a first start on the 1st of a month at noon, when the month's time stamp is still below
# the 180,000-second refresh interval of the alliance entries: a click on the home star shows its
# owners with their alliance names, because an entry never asked for is asked for at once. The
# Linux client runs on that date (faketime); Kestrava.exe runs on the machine's date, where the same
# steps hold.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)

if [ "$KESTRAVA_CLIENT" = linux ]; then
    export E2E_CLIENT_DATE="$(date +%Y-%m)-01 12:00:00"
    e2e_log "the client starts on $E2E_CLIENT_DATE, with no alliances.bin"
fi
client_start "$dir"
unset E2E_CLIENT_DATE
log_in_with_map owner_names

e2e_log "click the home star: its owners' alliance entries are asked for at once"
e2e_server_mark
# The pointer leaves at once: resting on the star would show the planet list panel, whose hypergate
# line asks for its entry after a shorter interval of its own.
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + 512)) $((WIN_Y + 368)) click 1 mousemove --sync $((WIN_X + 300)) $((WIN_Y + 30))
e2e_wait_event "^planets star " 30 >/dev/null
e2e_wait_event "^request 3,3$" 30 >/dev/null
amber_text='r>0.45 && g>0.28 && b<0.2 && r>b+0.3'
# The second planet's owner and "[Северяне]" after it, amber, once the (3,3) reply is in.
owner_with_alliance() { [ "$(e2e_count_where "$SHOT" 145x12+874+292 "$amber_text")" -gt 120 ]; }
shot_until owner_names_panel "the owner line shows no alliance name" owner_with_alliance
e2e_log "the owners with their alliances (look at it): $SHOT"
client_close
e2e_log "PASS"
