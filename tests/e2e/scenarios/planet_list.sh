# Scenario: the planet list panel where the player meets it. Resting on a star near the map's top
# shows the list below the star; beside the star panel the list lies whole over the column and its
# header lines, under the toolbar, and reads pixel for pixel as the same list over the map; after
# a wheel notch under the still pointer it no longer shows the star that moved away; a star behind
# the column is neither listed nor asked for; a click on the column still aims the probe dialog at
# the selected star.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/map_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/dialog_steps.sh"

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)

# Where the list of the star beside the panel is put: its top edge under the toolbar (rows 60 to
# 160), its right part over the column.
BESIDE="724 170"
grey_text='r>0.5 && abs(r-g)<0.06 && abs(g-b)<0.06'
outline='abs(r-g)<0.05 && abs(g-b)<0.05 && g>0.38 && g<0.56'
amber_text='r>0.45 && g>0.28 && b<0.2 && r>b+0.3'

# star_at NUMBER: "X Y", the star's window position under the camera followed in CX, CY, ZOOM.
star_at() {
    python3 - "$E2E_LIB" "$dir/usermap.bin" "$1" "$CX" "$CY" "$ZOOM" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import map_view
s = [s for s in map_view.read_stars(sys.argv[2]) if s["number"] == int(sys.argv[3])][0]
x, y, _ = map_view.window_pos(s, int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
print(x, y)
PY
}

# plan: "NUMBER X Y" of a star in view that the steps below can take round, or nothing: apart from
# the others where it is, after a vertical drag that brings it to row 100, and after a second drag
# that brings it beside the panel, where one wheel notch out then leaves no star under the pointer.
plan() {
    python3 - "$E2E_LIB" "$dir/usermap.bin" "$CX" "$CY" "$ZOOM" $BESIDE <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import map_view
stars = map_view.read_stars(sys.argv[2])
cx, cy, zoom, bx, by = (int(v) for v in sys.argv[3:8])
def pos(s, cx, cy, zoom):
    return map_view.window_pos(s, cx, cy, zoom)[:2]
def alone(s, cx, cy, zoom, x, y, radius):
    return all(o is s or (pos(o, cx, cy, zoom)[0] - x) ** 2 + (pos(o, cx, cy, zoom)[1] - y) ** 2 > radius ** 2
               for o in stars)
def dragged(cx, cy, zoom, dx, dy):
    k = 1064 / zoom
    return cx - round(dx / k), cy - round(dy / k)
for s in stars:
    x, y = pos(s, cx, cy, zoom)
    if not (300 <= x <= 600 and 200 <= y <= 600) or not alone(s, cx, cy, zoom, x, y, 40):
        continue
    cx1, cy1 = dragged(cx, cy, zoom, 0, 100 - y)
    x1, y1 = pos(s, cx1, cy1, zoom)
    if not alone(s, cx1, cy1, zoom, x1, y1, 40):
        continue
    cx2, cy2 = dragged(cx1, cy1, zoom, bx - x1, by - y1)
    x2, y2 = pos(s, cx2, cy2, zoom)
    if abs(x2 - bx) > 1 or abs(y2 - by) > 1 or not alone(s, cx2, cy2, zoom, x2, y2, 40):
        continue
    zoomed = zoom + zoom // 5
    x3, y3 = pos(s, cx2, cy2, zoomed)
    if not alone(None, cx2, cy2, zoomed, x2, y2, 30) or not (300 <= x3 <= 760 and 60 <= y3 <= 600):
        continue
    print(s["number"], x, y)
    break
PY
}

# column_star: "NUMBER X Y" of a star behind the column's lower part (below the block pictures'
# reach is not needed: the whole column hides), apart from the others, other than $1.
column_star() {
    python3 - "$E2E_LIB" "$dir/usermap.bin" "$CX" "$CY" "$ZOOM" "$1" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import map_view
stars = map_view.read_stars(sys.argv[2])
cx, cy, zoom, skip = (int(v) for v in sys.argv[3:7])
placed = [(s, *map_view.window_pos(s, cx, cy, zoom)[:2]) for s in stars]
for s, x, y in placed:
    if s["number"] == skip or not (1024 - 185 <= x <= 1024 - 25 and 330 <= y <= 660):
        continue
    if all(o is s or (ox - x) ** 2 + (oy - y) ** 2 > 30 ** 2 for o, ox, oy in placed):
        print(s["number"], x, y)
        break
PY
}

e2e_log "log in; the map is downloaded and the view centres on the player's star"
client_start "$dir"
log_in_as_demo planet_list_login
e2e_wait_file "$dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
wait_in_game planet_list_first_view
read -r CX CY < <(python3 "$MAP_VIEW" centre "$dir/usermap.bin")
# A sparse galaxy may hold no such star on the first screen: zoom out until one is in view.
notches=0
picked=""
while [ -z "$picked" ] && [ "$notches" -lt 25 ]; do
    picked=$(plan)
    [ -n "$picked" ] || { wheel 1 out; notches=$((notches + 1)); }
done
read -r star x y <<<"$picked"
[ -n "${y:-}" ] || e2e_fail "no star to take round the steps after $notches notches out"
park
e2e_log "star $star at $x,$y (zoom $ZOOM)"

e2e_log "a star dragged to row 100 and rested on: its list is below it, the map's top has no room above"
# The press rests on the star too, and a slow drag may ask for its planets already.
e2e_server_mark
drag "$x" "$y" 0 $((100 - y))
read -r x y <<<"$(star_at "$star")"
shot planet_list_before_top
below="200x90+$((x - 12))+$((y + 12))"
before=$(e2e_count_where "$SHOT" "$below" "$grey_text")
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + x)) $((WIN_Y + y))
e2e_wait_event "^planets star $star$" 30 >/dev/null
list_below() { [ "$(e2e_count_where "$SHOT" "$below" "$grey_text")" -gt $((before + 60)) ]; }
shot_until planet_list_below "the list of star $star at $x,$y is not below it" list_below
# Its lower edge, 110 rows under the star.
expect "no lower edge of the list 110 rows under the star" \
    test "$(e2e_count_where "$SHOT" "150x3+$((x + 20))+$((y + 109))" "$outline")" -gt 60

e2e_log "select the star, drag it beside the panel and rest on it: the list lies whole over the column and its header lines, under the toolbar"
click_at "$x $y"
park
shot planet_list_selected
header_before=$(e2e_count_where "$SHOT" 190x12+829+90 "$amber_text")
[ "$header_before" -gt 40 ] || e2e_fail "the panel's header lines do not show the selected star (see $SHOT)"
read -r bx by <<<"$BESIDE"
drag "$x" "$y" $((bx - x)) $((by - y))
read -r x y <<<"$(star_at "$star")"
e2e_log "star $star beside the panel at $x,$y"
shot planet_list_beside_before
icons_before=$(e2e_count_where "$SHOT" 96x32+829+52 'r+g+b>1.5')
# The part of the header lines that the list will lie over: left of its right edge, below the toolbar.
under_list="$((x + 198 - 829))x30+829+88"
header_under_before=$(e2e_count_where "$SHOT" "$under_list" "$amber_text")
[ "$header_under_before" -gt 20 ] || e2e_fail "no header line where the list will lie (see $SHOT)"
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + x)) $((WIN_Y + y))
# The list's lower edge (row 160) across the column, where nothing else is grey.
over_column() { [ "$(e2e_count_where "$SHOT" "90x3+832+$((y - 11))" "$outline")" -gt 60 ]; }
shot_until planet_list_beside "the list of star $star does not lie over the column" over_column
beside_shot=$SHOT
icons=$(e2e_count_where "$SHOT" 96x32+829+52 'r+g+b>1.5')
header_under=$(e2e_count_where "$SHOT" "$under_list" "$amber_text")
e2e_log "toolbar icon pixels $icons_before before, $icons with the list; header line pixels under the list $header_under_before, $header_under"
[ $((icons * 10)) -ge $((icons_before * 8)) ] || e2e_fail "the list covers the toolbar icons (see $SHOT)"
[ "$header_under" = 0 ] || e2e_fail "$header_under pixels of the header lines show through the list (see $SHOT)"

e2e_log "the same list over the map reads pixel for pixel as it does over the column"
# The list from 21 left of the star to 200 right, from the toolbar's lower edge down to the row
# above its lower edge (where the tip's slanted outline meets it, a pixel may fall either way).
convert "$beside_shot" -crop "222x$((y - 96))+$((x - 21))+85" +repage \
    "$ARTIFACTS/${KESTRAVA_CLIENT}_planet_list_crop_column.png"
drag "$x" "$y" $((500 - x)) $((400 - y))
read -r mx my <<<"$(star_at "$star")"
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + mx)) $((WIN_Y + my))
over_map() { [ "$(e2e_count_where "$SHOT" "150x3+$((mx + 20))+$((my - 11))" "$outline")" -gt 60 ]; }
shot_until planet_list_over_map "the list of star $star at $mx,$my does not show" over_map
# The same rows of the list: as far above the star as over the column.
convert "$SHOT" -crop "222x$((y - 96))+$((mx - 21))+$((my - (y - 85)))" +repage \
    "$ARTIFACTS/${KESTRAVA_CLIENT}_planet_list_crop_map.png"
# Within 2 %: Mesa's software GL blends a tile the fill covers whole a level darker than one it
# covers in part; a text or header line showing through differs by far more.
differ=$(compare -fuzz 2% -metric AE "$ARTIFACTS/${KESTRAVA_CLIENT}_planet_list_crop_column.png" \
    "$ARTIFACTS/${KESTRAVA_CLIENT}_planet_list_crop_map.png" null: 2>&1 || true)
e2e_log "pixels of the list that differ over the column and over the map: $differ"
[ "$differ" = 0 ] || e2e_fail "the list over the column differs from the list over the map in $differ pixels (see $ARTIFACTS/${KESTRAVA_CLIENT}_planet_list_crop_*.png)"
# Back beside the panel, resting on the star, as the next step begins.
drag "$mx" "$my" $((x - mx)) $((y - my))
read -r x y <<<"$(star_at "$star")"
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + x)) $((WIN_Y + y))
shot_until planet_list_beside_again "the list of star $star does not lie over the column again" over_column

e2e_log "a wheel notch under the still pointer moves the star away: its list goes, nothing lies under the pointer"
wheel 1 out
read -r nx ny <<<"$(star_at "$star")"
e2e_log "the star is now at $nx,$ny"
# Round the star's new place, left of the column's own texts: the grey of a list, or none.
left=$((nx - 30))
around="$((825 - left < 260 ? 825 - left : 260))x240+$left+$((ny - 120))"
sleep 1
shot planet_list_after_wheel
resting=$(e2e_count_where "$SHOT" "$around" "$grey_text")
park
shot planet_list_after_wheel_parked
parked=$(e2e_count_where "$SHOT" "$around" "$grey_text")
e2e_log "grey pixels round the star: $resting with the pointer resting, $parked with it parked"
[ "$resting" -le $((parked + 10)) ] || e2e_fail "the list still shows star $star at $nx,$ny, away from the pointer (see $ARTIFACTS)"

e2e_log "a star behind the column: resting on it shows no list and asks nothing"
notches=0
column=""
while [ -z "$column" ] && [ "$notches" -lt 30 ]; do
    column=$(column_star "$star")
    [ -n "$column" ] || { wheel 1 out; notches=$((notches + 1)); }
done
read -r hidden hx hy <<<"$column"
[ -n "${hy:-}" ] || e2e_fail "no star behind the column after $notches notches out"
e2e_log "star $hidden behind the column at $hx,$hy (zoom $ZOOM)"
park
shot planet_list_column_before
# Where its list would lie, above or below it, across the column to the window's edge.
region="$((1024 - (hx - 25)))x240+$((hx - 25))+$((hy - 120))"
parked=$(e2e_count_where "$SHOT" "$region" "($grey_text) || ($outline)")
e2e_server_mark
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + hx)) $((WIN_Y + hy))
sleep 2.5
shot planet_list_column_rest
e2e_expect_no_event "^planets star $hidden$"
resting=$(e2e_count_where "$SHOT" "$region" "($grey_text) || ($outline)")
e2e_log "grey pixels round star $hidden: $parked with the pointer parked, $resting resting on it"
[ "$resting" -le $((parked + 10)) ] || e2e_fail "a list shows over the column for star $hidden (see $SHOT)"

e2e_log "dragged out of the column, the same star is listed and asked for"
e2e_server_mark
drag "$hx" "$hy" $((500 - hx)) $((400 - hy))
read -r hx hy <<<"$(star_at "$hidden")"
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + hx)) $((WIN_Y + hy))
e2e_wait_event "^planets star $hidden$" 30 >/dev/null

e2e_log "a click on the column aims the probe dialog at the selected star again"
stars_of "$dir/usermap.bin" >"$E2E_TEMP/stars.txt"
own=$(awk '$3 == 1 { print $2; exit }' "$E2E_TEMP/stars.txt")
[ -n "$own" ] || e2e_fail "no own star in the cache"
park
click_at "$TOOLBAR_PROBE"
shot_until planet_list_probe_open "the probe dialog does not open" probe_dialog_shown
retype_in "$PROBE_TARGET" "$hidden"
click_at "$PROBE_BLANK"
click_at "924 650"
retype_in "$PROBE_OWN" "$own:1"
retype_in "$PROBE_COUNT" 3
e2e_server_mark
click_at "$PROBE_SEND"
sent=$(e2e_wait_event "^probe (sent|refused) $DEMO_LOGIN $own#1#[0-9]+#0#3$" 30)
e2e_log "server: $sent"
target=${sent#*#*#}
target=${target%%#*}
[ "$target" = "$star" ] || e2e_fail "the probe went to $target, not to the selected star $star"
shot planet_list_probe_sent

client_close
e2e_log "PASS"
