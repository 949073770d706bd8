# Scenario: the first start without client.bin, Enter in the login field (which connects nothing),
# a correct login that downloads the map, a minimize and restore after which the frames come every
# 30 ms again, the close through the title bar, and the next start with the saved login that asks
# for no map.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

e2e_start_xvfb
e2e_start_server --gate
dir=$(e2e_workdir)

e2e_log "first start: empty fields, check box off"
client_start "$dir"
form_settled login_first_start
expect "the check box is off" eval '! save_box_on'
fields_visible
expect "the login field is empty" eval '! login_field_has_text'
expect "the password field is empty" eval '! password_field_has_text'

e2e_log "type the demo account (the login field has the focus); Enter in the field does not connect"
e2e_server_mark
e2e_type "$DEMO_LOGIN"
xdotool key Return
sleep 1.5
shot login_enter_pressed
expect "Enter in the login field took the form away" form_shown
e2e_expect_no_event "^connect "

e2e_log "the password, 'Save password' checked, connect"
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
click_at "$SAVE_BOX"
shot_until login_typed "the check box does not turn on" save_box_on
fields_visible
expect "the typed login shows" login_field_has_text
e2e_server_mark
click_at "$CONNECT"

e2e_log "the login is accepted and the map is downloaded"
e2e_wait_map_held
shot_until overlay_map_download "no waiting box during the download" overlay_shown
expect "the form is gone while connected" eval '! form_shown'
e2e_release_map
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
e2e_expect_events "${LOGIN_EVENTS[@]}" "request 2,5"
shot_until in_game "the waiting box stays after the download" eval '! overlay_shown'

e2e_log "minimize, restore: the scene is drawn every 30 ms again"
e2e_watch_iconify
# shellcheck disable=SC2086
e2e_click "$MAIN_WIN" $MINIMIZE_BUTTON
e2e_wait_iconified "$MAIN_WIN" 20 || e2e_fail "the window did not minimize"
sleep 1
e2e_restore "$MAIN_WIN"
sleep 1
# The turning glow changes some 35,000 pixels in half a second at the 30 ms rhythm; once a second
# (an open edit field's rhythm) it changes a few thousand at most, and none when nothing is drawn.
# Named for the package too: the packaged runs go side by side with the plain ones.
restored="${KESTRAVA_CLIENT}${KESTRAVA_PACKAGE:+_$KESTRAVA_PACKAGE}_restored"
changed=$(e2e_frames_changed "$MAIN_WIN" "$restored")
[ "$changed" -gt 15000 ] ||
    e2e_fail "after the restore only $changed pixels changed in half a second (see $ARTIFACTS/${restored}_a.png)"

e2e_log "close through the title bar"
client_close
e2e_wait_event "^disconnect $DEMO_LOGIN$" 30 >/dev/null
expect_client_bin "$dir" "${#DEMO_LOGIN}" "${#DEMO_PASSWORD}" -1
[ "$(stat -c %s "$dir/usermap.bin")" -gt 0 ] || e2e_fail "usermap.bin is empty"

e2e_log "next start: the saved login and password, and no map download"
client_start "$dir"
form_settled login_second_start
expect "the check box stays on" save_box_on
fields_visible
expect "the saved login shows" login_field_has_text
expect "the saved password shows" password_field_has_text
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^request 5,11$" 60 >/dev/null
client_close
# The server logs the end of the connection after everything the client sent before it.
e2e_wait_event "^disconnect $DEMO_LOGIN$" 30 >/dev/null
e2e_expect_events "${LOGIN_EVENTS[@]}"
e2e_expect_no_event "^request 2,5$"
# The login reset MapDay and no download followed: the rewritten client.bin says 0, which also
# shows that the save replaced the file the first close wrote.
[ "$(bin_byte "$dir/client.bin" 0)" = 0 ] || e2e_fail "client.bin MapDay $(bin_byte "$dir/client.bin" 0), expected 0"
if [ "$KESTRAVA_PACKAGE" = deb ] && [ ${#DEB_PLAYER[@]} -gt 0 ]; then
    expect "the player's files belong to the player" eval '[ "$(stat -c %u "$dir/client.bin")" = 65534 ]'
fi
if [ "$KESTRAVA_PACKAGE" = install ] || [ "$KESTRAVA_PACKAGE" = deb ]; then
    expect "the launcher put the commented settings in the data folder" grep -q '^scramble_key = ' "$dir/kestrava.ini"
    expect "nothing was written where the launcher was started" eval '[ -z "$(ls -A "$E2E_TEMP/elsewhere")" ]'
fi
e2e_log "PASS"
