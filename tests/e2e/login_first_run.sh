# Scenario: the first start without client.bin, a correct login that downloads the map, the close
# through the title bar, and the next start with the saved login that asks for no map.
# Sourced by test_login_linux.sh and test_login_wine.sh, which set KESTRAVA_CLIENT.
source "$(dirname "${BASH_SOURCE[0]}")/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/login_steps.sh"

e2e_start_xvfb
e2e_start_server --gate
dir=$(e2e_workdir)

e2e_log "first start: empty fields, check box off"
client_start "$dir"
shot login_first_start
expect "the form is drawn" form_shown
expect "the check box is off" eval '! save_box_on'
if fields_visible; then
    expect "the login field is empty" eval '! login_field_has_text'
    expect "the password field is empty" eval '! password_field_has_text'
fi

e2e_log "type the demo account, check 'Save password', connect"
type_into "$LOGIN_FIELD" "$DEMO_LOGIN"
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
click_at "$SAVE_BOX"
shot login_typed
expect "the check box is on" save_box_on
if fields_visible; then expect "the typed login shows" login_field_has_text; fi
e2e_server_mark
click_at "$CONNECT"

e2e_log "the login is accepted and the map is downloaded"
e2e_wait_map_held
shot overlay_map_download
expect "the waiting box shows during the download" overlay_shown
expect "the form is gone while connected" eval '! form_shown'
e2e_release_map
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
e2e_expect_events "${LOGIN_EVENTS[@]}" "request 2,5"
sleep 1
shot in_game
expect "the waiting box is gone after the download" eval '! overlay_shown'

e2e_log "close through the title bar"
client_close
expect_client_bin "$dir" "${#DEMO_LOGIN}" "${#DEMO_PASSWORD}" -1
[ "$(stat -c %s "$dir/usermap.bin")" -gt 0 ] || e2e_fail "usermap.bin is empty"

e2e_log "next start: the saved login and password, and no map download"
client_start "$dir"
shot login_second_start
expect "the form is drawn" form_shown
expect "the check box stays on" save_box_on
if fields_visible; then
    expect "the saved login shows" login_field_has_text
    expect "the saved password shows" password_field_has_text
fi
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^request 5,11$" 60 >/dev/null
sleep 2  # a map request would follow the five at once
e2e_expect_events "${LOGIN_EVENTS[@]}"
e2e_expect_no_event "^request 2,5$"
client_close
e2e_log "PASS"
