# Scenario: after the login the player clicks the home star (the view's centre) and the star panel
# lists its planets with owners and alliances, the Cyrillic one among them; resting the pointer on
# another star shows its planet list and asks the server for it once; fleets move on the map.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)

# The view's centre (the home star after the login) in window pixels.
HOME_STAR="512 368"

# star_near_home DIR: "NUMBER X Y" of a star on the first screen, well apart from the others and
# with room for the planet list panel above it, from the star cache the download wrote. Window
# positions as the client converts them at the starting zoom (1000 map units across 1064 pixels).
star_near_home() {
    python3 - "$E2E_LIB" "$1/usermap.bin" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import map_view
stars = map_view.read_stars(sys.argv[2])
home = [s for s in stars if s["own"]][-1]  # the client centres on the last of the player's stars
def window(s):
    return map_view.window_pos(s, home["x"], home["y"], 1000)[:2]
best = None
for s in stars:
    if s is home:
        continue
    wx, wy = window(s)
    if not (60 <= wx <= 780 and 170 <= wy <= 650):
        continue
    gap = min(((wx - window(o)[0]) ** 2 + (wy - window(o)[1]) ** 2) ** 0.5 for o in stars if o is not s)
    if gap > 40 and (best is None or gap > best[0]):
        best = (gap, s["number"], wx, wy)
if best is None:
    sys.exit("no star apart from the others on the first screen")
print(best[1], best[2], best[3])
PY
}

# Pixels of the own and the other fleets' sprites inside the map (not the lines, which are plain
# green and red), as a black and white mask.
fleet_mask() {
    convert "$1" -crop 800x620+10+55 +repage -alpha off \
        -fx '(g>0.5 && r>0.2 && r<0.5 && b>0.3 && b<0.75) || (r>0.6 && g>0.25 && g<0.5 && b<0.35) ? 1 : 0' "$2"
}

e2e_log "log in as the demo account; the map downloads"
client_start "$dir"
log_in_with_map panels
e2e_wait_event "^request 5,11$" 60 >/dev/null
read -r other_number other_x other_y <<<"$(star_near_home "$dir")"
[ -n "${other_y:-}" ] || e2e_fail "no second star to rest on"
e2e_log "another star: number $other_number at $other_x,$other_y"

e2e_log "fleets move: a first look, then looks until they have moved (30 s at most)"
shot panels_fleets_1
first=$SHOT
fleet_mask "$first" "$E2E_TEMP/fleets1.png"
sprites=$(convert "$E2E_TEMP/fleets1.png" -format '%[fx:round(mean*w*h)]' info:)
[ "$sprites" -gt 40 ] || e2e_fail "no fleets on the map (see $first)"
fleets_moved() {
    fleet_mask "$SHOT" "$E2E_TEMP/fleets2.png"
    moved=$(compare -metric AE "$E2E_TEMP/fleets1.png" "$E2E_TEMP/fleets2.png" null: 2>&1 || true)
    [ "${moved%% *}" -gt 20 ]
}
shot_until panels_fleets_2 "the fleets did not move after $first" fleets_moved
e2e_log "fleet sprite pixels: $sprites, changed: $moved"

e2e_log "click the home star: the panel lists its planets with owners and alliances"
e2e_server_mark
click_at "$HOME_STAR"
home_line=$(e2e_wait_event "^planets star " 30)
e2e_log "server: $home_line"
amber_text='r>0.45 && g>0.28 && b<0.2 && r>b+0.3'
# The header line, the owner of planet 1 (the player) and of planet 2 (the Cyrillic alliance's
# member, "Name [Северяне]"), and the hypergate's owner, all amber.
panel_shows() {
    [ "$(e2e_count_where "$SHOT" 190x12+829+90 "$amber_text")" -gt 40 ] &&
        [ "$(e2e_count_where "$SHOT" 145x12+874+192 "$amber_text")" -gt 20 ] &&
        [ "$(e2e_count_where "$SHOT" 145x12+874+292 "$amber_text")" -gt 60 ] &&
        [ "$(e2e_count_where "$SHOT" 145x12+874+566 "$amber_text")" -gt 40 ]
}
shot_until panels_home_star "the star panel does not list the home star's owners" panel_shows
e2e_log "alliance names (look at it): $SHOT"

e2e_log "the block pictures end before the text column; the header rule runs under the toolbar"
# Two columns just left of every block's text (x 867 and 868): nothing brighter than the fill.
edge=$(e2e_count_where "$SHOT" 2x580+867+120 'r+g+b>0.3')
[ "$edge" = 0 ] || e2e_fail "$edge picture pixels reach the text column (see $SHOT)"
# The two header lines: amber text over a dark fill, no light of the blue rule among them.
rule=$(e2e_count_where "$SHOT" 150x14+829+89 'b>0.2 && b>r+0.1')
[ "$rule" = 0 ] || e2e_fail "the header rule runs through the header lines ($rule pixels, see $SHOT)"

e2e_log "rest the pointer on star $other_number: the planet list panel appears, (2,7) goes out once"
grey_text='r>0.5 && abs(r-g)<0.06 && abs(g-b)<0.06'
shot panels_before_rest
before=$(e2e_count_where "$SHOT" "200x90+$((other_x - 12))+$((other_y - 105))" "$grey_text")
e2e_server_mark
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + other_x)) $((WIN_Y + other_y))
e2e_wait_event "^planets star $other_number$" 30 >/dev/null
tooltip_shows() {
    [ "$(e2e_count_where "$SHOT" "200x90+$((other_x - 12))+$((other_y - 105))" "$grey_text")" -gt $((before + 60)) ]
}
shot_until panels_tooltip "the planet list panel does not show over star $other_number" tooltip_shows
sleep 2
asked=$(e2e_server_events | grep -c '^request 2,7$' || true)
[ "$asked" = 1 ] || e2e_fail "the resting pointer asked for planets $asked times, not once"

e2e_log "drag star $other_number next to the star panel and rest on it: its planet list lies over the column"
# Just left of what the panel draws (its pictures reach x 766): a star behind the panel is not hovered.
edge_x=754
xdotool mousemove --sync $((WIN_X + other_x)) $((WIN_Y + other_y)) mousedown 1
for i in 1 2 3 4 5; do
    xdotool mousemove --sync $((WIN_X + other_x + (edge_x - other_x) * i / 5)) $((WIN_Y + other_y))
    sleep 0.05
done
xdotool mouseup 1
# The list's grey outline along its top edge, across the column (x 885 to 945; it ends at 954).
outline="60x3+885+$((other_y - 111))"
outline_over_column() { [ "$(e2e_count_where "$SHOT" "$outline" 'abs(r-g)<0.05 && abs(g-b)<0.05 && g>0.38 && g<0.56')" -gt 60 ]; }
shot_until panels_list_over_column "the planet list panel lies under the star panel" outline_over_column

client_close
e2e_log "PASS"
