# Scenario: a wrong password is refused with its message box and the form comes back with the
# typed texts; with no server listening the connection-failure box appears and the form comes back.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)
client_start "$dir"

e2e_log "a wrong password"
type_into "$LOGIN_FIELD" "$DEMO_LOGIN"
type_into "$PASSWORD_FIELD" "not-the-password"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^refuse 1,4 $DEMO_LOGIN$" 60 >/dev/null
expect_message_box box_wrong_password "$WRONG_DIGEST_TEXT"
form_settled login_after_refusal
fields_visible
expect "the typed login is back" login_field_has_text
expect "the typed password is back" password_field_has_text

e2e_log "no server listening"
e2e_stop_server
click_at "$CONNECT"
expect_message_box box_no_server "$NO_SERVER_TEXT"
form_settled login_after_no_server

e2e_log "close: the login is kept, the password is not (the box was never checked)"
client_close
expect_client_bin "$dir" "${#DEMO_LOGIN}" 0 0
e2e_log "PASS"
