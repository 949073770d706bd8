# Scenario: in game with the search box open and its field holding text, the server goes away. The
# player is told once in the link's message box, and the login form comes back without the search
# box over it.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/dialog_steps.sh"

# "Соединение с сервером потеряно." as the box says it.
LOST_TEXT="Соединение с сервером потеряно."

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)

e2e_log "log in, open the search box and type into its field"
client_start "$dir"
log_in_with_map lost
click_at "$TOOLBAR_SEARCH"
shot_until lost_search_open "the search box does not open" search_box_shown
labels_open=$(search_labels)
type_into "$SEARCH_FIELD" "sol"

e2e_log "the server goes away: one box says so"
e2e_stop_server
expect_message_box box_connection_lost "$LOST_TEXT"
if [ -n "$(e2e_poll_window "$BOX_CAPTION" 3)" ]; then e2e_fail "a second box followed the first"; fi

e2e_log "the login form is back, the search box is gone"
form_settled lost_login_form
fields_visible
# The map stays drawn behind the form (its status box among the labels' place), the box's labels not.
labels=$(search_labels)
[ "$labels" -lt $((labels_open - 200)) ] ||
    e2e_fail "the search box is still drawn over the login form ($labels grey pixels, $labels_open with it open; see $SHOT)"
expect "the typed login is back" login_field_has_text
client_close
e2e_log "PASS"
