# Scenario: the galaxy map after a login that downloads it: stars where their coordinates put
# them, a drag, drags released outside the window, over the title strip and over the open search
# box that end there (the map stays when the pointer moves on, the next click selects), a vertical
# drag and a click on the star panel's column that select nothing, a wheel notch, a star picked
# (its planets asked once in 600 s), the fleet refresh and the minimap buttons; then a second start
# with the star cache, whose reload button asks for the map once.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/map_steps.sh"

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)

e2e_log "first start: log in; the map is downloaded and the view centres on the player's star"
client_start "$dir"
e2e_server_mark
log_in_as_demo map_login
e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
wait_in_game map_first_view
read -r CX CY < <(python3 "$MAP_VIEW" centre "$dir/usermap.bin")
e2e_log "view centre ($CX, $CY) at zoom $ZOOM"
expect "the player's star is not drawn 8 pixels wide at the window's middle" \
    test "$(python3 "$MAP_VIEW" side "$SHOT" 512 368)" = 8

e2e_log "a wheel notch towards the player zooms in: the star grows to 10 pixels"
wheel 1 in
shot map_zoomed_in
expect "the star did not grow to 10 pixels" test "$(python3 "$MAP_VIEW" side "$SHOT" 512 368)" = 10

e2e_log "a click on the star picks it and asks for its planets once; a second click asks nothing"
number=$(python3 -c "
import sys; sys.path.insert(0, '$E2E_LIB'); import map_view
s = [s for s in map_view.read_stars('$dir/usermap.bin') if s['own']][-1]; print(s['number'])")
e2e_server_mark
click_at "512 368"
e2e_wait_event "^planets star $number$" 30 >/dev/null
park
shot map_star_picked
expect "no selection square round the picked star" \
    test "$(e2e_count_where "$SHOT" 24x24+500+356 'r>0.9 && g>0.9 && b<0.2')" -gt 20
click_at "512 368"
sleep 1
park
[ "$(planets_asked "$number")" = 1 ] || e2e_fail "star $number was asked for $(planets_asked "$number") times"

e2e_log "zoomed out until many stars are in view: each is drawn where its coordinates put it"
wheel 17 out
shot map_zoomed_out
stars_shown || e2e_fail "the stars are not where usermap.bin puts them (see $SHOT)"

e2e_log "a drag moves the stars by the drag distance"
drag 400 400 60 -40
shot map_dragged
stars_shown || e2e_fail "after the drag the stars are not where usermap.bin puts them (see $SHOT)"

e2e_log "a drag released outside the window ends there: the map stays as the pointer comes back"
drag_out_and_back 400 400 250 300
shot map_dragged_out_and_back
stars_shown || e2e_fail "after the drag out and back the stars are not where usermap.bin puts them (see $SHOT)"
e2e_log "the next click selects a star and asks for its planets"
e2e_server_mark
xdotool click 1
e2e_wait_event "^planets star " 30 >/dev/null
park

e2e_log "a drag released over the title strip ends there: moving on with the button up moves nothing"
drag_released_at 400 300 400 20 600 400
follow 0 -224  # to y 76, its last move below the title strip
park
shot map_released_on_title
stars_shown || e2e_fail "the map followed the pointer after a release on the title strip (see $SHOT)"

e2e_log "a drag released over the open search box ends there too"
click_at "$((W - 90)) 68"
drag_released_at 500 450 150 150 600 500
follow -350 -300
click_at "$((W - 90)) 68"
park
shot map_released_on_dialog
stars_shown || e2e_fail "the map followed the pointer after a release on the search box (see $SHOT)"

e2e_log "a vertical drag and a click on the star panel's column select nothing"
e2e_server_mark
drag 400 250 0 150
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + 900)) $((WIN_Y + 650)) click 1
park
sleep 1
e2e_expect_no_event "^planets star "
shot map_vertical_drag
stars_shown || e2e_fail "after the vertical drag the stars are not where usermap.bin puts them (see $SHOT)"

e2e_log "toolbar button 3 refreshes the fleets"
e2e_server_mark
click_at "$TOOLBAR_FLEETS"
e2e_wait_event "^request 5,11$" 30 >/dev/null
e2e_expect_events "request 5,3" "request 5,5" "request 5,7" "request 5,11"
park

e2e_log "toolbar button 6 shows the minimap; a click in it recentres the view"
click_at "$TOOLBAR_MINIMAP"
park
shot map_minimap
read -r mx my < <(python3 "$MAP_VIEW" minimap "$dir/usermap.bin")
expect "the minimap's frame is not drawn" test "$(e2e_count_where "$SHOT" 180x180+20+500 'r<0.06 && g<0.06 && b>0.04 && b<0.09')" -gt 20000
expect "the star near the middle has no point on the minimap" test "$(python3 "$MAP_VIEW" lit "$SHOT" "$mx" "$my" "$mx" "$my")" = 1
click_at "$mx $my"
CX=$(((mx - 15) * 340))
CY=$(((my - 495) * 340))
park
shot map_minimap_jump
stars_shown || e2e_fail "after the minimap jump the stars are not where usermap.bin puts them (see $SHOT)"
client_close

e2e_log "second start with the star cache: no map at login; toolbar button 1 reloads it once"
e2e_server_mark
client_start "$dir"
log_in_as_demo map_second_login saved
wait_in_game map_second_view
e2e_expect_no_event "^request 2,5$"
before=$(file_stamp "$dir/usermap.bin")
click_at "$TOOLBAR_RELOAD"
e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
wait_in_game map_reloaded
for _ in $(seq 100); do
    [ "$(file_stamp "$dir/usermap.bin")" != "$before" ] && break
    sleep 0.1
done
[ "$(file_stamp "$dir/usermap.bin")" != "$before" ] ||
    e2e_fail "the reloaded map was not written to usermap.bin"
click_at "$TOOLBAR_RELOAD"
sleep 1
client_close
e2e_wait_event "^disconnect $DEMO_LOGIN$" 30 >/dev/null
[ "$(e2e_server_events | grep -c -x 'request 2,5')" = 1 ] || e2e_fail "the reload asked for the map more than once"
e2e_log "PASS"
