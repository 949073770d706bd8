# Scenario: in game, the search box (toolbar 4), opaque over the map's coordinates box, finds
# stars by name, moves the view to coordinates typed with blanks and, after the price box, finds
# stars on the server; the probe dialog (toolbar 5) sends a
# probe to the star last clicked, and a dispatch from a planet that is not the player's is refused.
# A full field takes no more characters. Closing the window while the price box is open does
# nothing, also once the box is answered.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/dialog_steps.sh"

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)

e2e_log "log in and take the map"
client_start "$dir"
log_in_with_map dialogs
stars_of "$dir/usermap.bin" >"$E2E_TEMP/stars.txt"

# A name part to look for: the first four letters of the last star with a long name. The search
# ends on the last star whose name holds them (Latin letters in any case).
query=$(awk 'length($6) >= 5 { q = tolower(substr($6, 1, 4)) } END { print q }' "$E2E_TEMP/stars.txt")
[ -n "$query" ] || e2e_fail "no star name in the cache"
found=$(awk -v q="$query" 'index(tolower($6), q) { n++ } END { print n }' "$E2E_TEMP/stars.txt")
e2e_log "search by name for '$query': $found stars"

e2e_log "toolbar 4 opens the search box"
shot dialogs_before_search
labels_before=$(search_labels)
click_at "$TOOLBAR_SEARCH"
shot_until dialogs_search_open "the search box does not open" search_box_shown
[ "$(search_labels)" -gt "$((labels_before + 200))" ] || e2e_fail "the search labels were there before (see $SHOT)"

e2e_log "the box is opaque: the coordinates box under it does not show through the empty field"
# Inside the field's frame the box's dark fill only, whatever the coordinates box under it says.
through=$(e2e_count_where "$SHOT" 120x16+23+67 'r+g+b>0.16')
[ "$through" = 0 ] || e2e_fail "$through pixels of the layer under the box show in its empty field (see $SHOT)"

e2e_log "search by name; the field opens over the scene"
click_at "$SEARCH_KIND_NAME"
field_opens_over_scene dialogs_field_opening "$SEARCH_FIELD"
type_into "$SEARCH_FIELD" "$query"
click_at "$SEARCH_BUTTON"
shot_until dialogs_search_by_name "no status after the search" search_status_shown
shot_until dialogs_search_marker "no marker over the last star found at the view's middle" marker_at_middle

e2e_log "move to coordinates typed with blanks round the numbers and the dash: the view moves there"
# A star with no other within 60 units (some 64 pixels at the first zoom), away from the star
# the name search left at the view's middle: typed as its coordinates, it comes to the middle.
read -r tx ty < <(awk -v q="$query" '!index(tolower($6), q) { print $4, $5 }' "$E2E_TEMP/stars.txt" |
    python3 -c '
import sys
stars = [tuple(map(int, l.split())) for l in sys.stdin]
for x, y in stars:
    if all((a, b) == (x, y) or (a - x) ** 2 + (b - y) ** 2 > 60 ** 2 for a, b in stars):
        print(x, y)
        break')
[ -n "${ty:-}" ] || e2e_fail "no star apart from the others to move to"
click_at "$SEARCH_KIND_MOVE"
retype_in "$SEARCH_FIELD" " $tx - $ty "
click_at "$SEARCH_BUTTON"
moved_there() { python3 "$E2E_LIB/map_view.py" stars "$SHOT" "$dir/usermap.bin" "$tx" "$ty" 1000 1 >&2; }
shot_until dialogs_move_to "the view did not move to $tx-$ty" moved_there

e2e_log "the paid server search: the price box, Yes, the request and the marked stars"
click_at "$SEARCH_KIND_SERVER"
e2e_server_mark
# The press runs the search, which shows the box and waits in it; so the click cannot wait.
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + 200)) $((WIN_Y + 75)) click 1
[ -n "$(e2e_poll_window "Search Request" 30)" ] || e2e_fail "no box captioned 'Search Request'"
# Wine traces the box's text as the box is made, before it shows.
if [ "$KESTRAVA_CLIENT" = wine ]; then
    wine_box_text_is "For this request need pay 100 IC. Are you sure want send it?" || e2e_fail "the price box text"
fi
e2e_log "while the box asks, the title bar's close area and the window manager's close do nothing"
# shellcheck disable=SC2086
e2e_click "$MAIN_WIN" $CLOSE_BUTTON
e2e_close "$MAIN_WIN"
sleep 1.5
# Wine answers the window manager's ping in the thread that runs the box, after the close requests
# sent before it: once it has answered, they were taken while the box was up, not after Yes.
if [ "$KESTRAVA_CLIENT" = wine ]; then client_sync; fi
kill -0 "$PROGRAM_PID" 2>/dev/null || e2e_fail "a close while the box was open ended the program"
[ -n "$(e2e_poll_window "Search Request" 5)" ] || e2e_fail "a close while the box was open took the box away"
press_yes_in "Search Request" dialogs_price_box
e2e_wait_event "^request 2,16$" 30 >/dev/null
e2e_wait_event "^search no alive stars $DEMO_LOGIN [0-9]+ stars$" 30 >/dev/null
shot_until dialogs_server_search "no marker over the last unowned star" marker_at_middle

own=$(awk '$3 == 1 { print $2; exit }' "$E2E_TEMP/stars.txt")
other=$(awk '$3 == 0 { print $2; exit }' "$E2E_TEMP/stars.txt")
[ -n "$own" ] && [ -n "$other" ] || e2e_fail "no own star or no other star in the cache"

e2e_log "click the star at the view's middle, then toolbar 5: the target is that star"
click_at "$VIEW_MIDDLE"
click_at "$TOOLBAR_PROBE"
shot_until dialogs_probe_open "the probe dialog does not open" probe_dialog_shown
expect "the target field shows the clicked star" probe_target_shown

e2e_log "a dispatch from a planet that is not the player's is refused, with a full count field of the control's 13 digits"
type_into "$PROBE_OWN" "$other:1"
type_into "$PROBE_COUNT" "88888888888888888888888888888888"
e2e_server_mark
click_at "$PROBE_SEND"
refused=$(e2e_wait_event "^probe refused $DEMO_LOGIN $other#1#" 30)
count=${refused#*#*#*#*#}
count=${count%% *}
e2e_log "the count field kept '$count'"
# The Edit control holds 13 digits in the 95 px field; the drawn field as many, give or take one.
[ "${#count}" -ge 12 ] && [ "${#count}" -le 14 ] || e2e_fail "the count field took ${#count} of 32 digits, not 13 ±1"
shot_until dialogs_probe_refused "no status after the refusal" probe_status_shown
probe_status_crop dialogs_status_refused
e2e_wait_event "^request 5,11$" 30 >/dev/null

e2e_log "a dispatch from the player's planet flies"
retype_in "$PROBE_OWN" "$own:1"
retype_in "$PROBE_COUNT" 3
e2e_server_mark
click_at "$PROBE_SEND"
sent=$(e2e_wait_event "^probe sent $DEMO_LOGIN $own#1#[0-9]+#0#3$" 30)
e2e_log "server: $sent"
e2e_wait_event "^request 5,11$" 30 >/dev/null
e2e_wait_event "^probes $DEMO_LOGIN$" 30 >/dev/null
shot_until dialogs_probe_sent "no status after the dispatch" probe_status_shown
probe_status_crop dialogs_status_sent
if compare -metric AE "$ARTIFACTS/${KESTRAVA_CLIENT}_dialogs_status_refused.png" \
        "$ARTIFACTS/${KESTRAVA_CLIENT}_dialogs_status_sent.png" null: 2>/dev/null; then
    e2e_fail "the status line reads the same after the refusal and after the dispatch"
fi

client_close
e2e_log "PASS"
