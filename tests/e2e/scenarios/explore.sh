# Scenario: a newcomer explores the galaxy scripts/run.sh serves. The server's start lines give the
# galaxy and the demo account's planets as run.sh shows them; the first screen holds 20 to 100
# stars; with a field open a wheel notch shows at once; in a 100-pixel drag over any part of the
# map (among the stars, farther out, an empty stretch) at least 9 of 10 star-like dots move; a
# search aims the probe dialog at the star it selects, and a minimap jump keeps that aim; at the
# next start a rest on a star behind the login form stamps nothing, so that star is asked for as
# soon as the pointer rests on it in game; a server started by hand without an accounts file
# takes demo / demo.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/map_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/dialog_steps.sh"
: "${KESTRAVA_SOURCE:?KESTRAVA_SOURCE must name the source folder}"

# run.sh's own galaxy lines, so that this is the galaxy a player of run.sh meets.
eval "$(grep -E '^galaxy_(seed|stars|radius)=[0-9]+$' "$KESTRAVA_SOURCE/scripts/run.sh")"
[ -n "${galaxy_seed:-}" ] && [ -n "${galaxy_stars:-}" ] && [ -n "${galaxy_radius:-}" ] ||
    e2e_fail "scripts/run.sh names no galaxy_seed, galaxy_stars and galaxy_radius"
eval "$(grep -E '^galaxy_shape=[a-z]+$' "$KESTRAVA_SOURCE/scripts/run.sh")"
[ -n "${galaxy_shape:-}" ] || e2e_fail "scripts/run.sh names no galaxy_shape"
E2E_GALAXY=(--seed "$galaxy_seed" --stars "$galaxy_stars" --radius "$galaxy_radius" --shape "$galaxy_shape")
server_event() { bash "$KESTRAVA_SOURCE/scripts/server-event.sh" "$SERVER_LOG" "$1"; }
TOOLBAR_MINIMAP="$((W - 30)) 68"

e2e_start_xvfb
e2e_start_server

e2e_log "run.sh's lines from the server's log: the galaxy and the demo account's planets"
galaxy=$(server_event galaxy)
e2e_log "server: galaxy $galaxy"
[[ "$galaxy" =~ ^seed\ $galaxy_seed\ stars\ $galaxy_stars\ radius\ $galaxy_radius\ map\ [0-9]+\ bytes ]] ||
    e2e_fail "the galaxy line reads '$galaxy'"
planets=$(server_event "planets $DEMO_LOGIN")
e2e_log "the demo account's planets: $planets"
[[ "$planets" =~ ^[0-9]+:[1-5](\ [0-9]+:[1-5])*$ ]] || e2e_fail "the planets line reads '$planets'"
own=${planets%% *}

dir=$(e2e_workdir)
client_start "$dir"
log_in_with_map explore
wait_in_game explore_home
read -r CX CY < <(python3 "$MAP_VIEW" centre "$dir/usermap.bin")
home=$(python3 "$MAP_VIEW" list "$dir/usermap.bin" | awk -v x="$CX" -v y="$CY" '$3 == 1 && $4 == x && $5 == y { n = $2 } END { print n }')
e2e_log "home star $home at ($CX, $CY)"

e2e_log "the first screen holds 20 to 100 stars, and they show as points of light"
shown=$(python3 "$MAP_VIEW" onscreen "$dir/usermap.bin" "$CX" "$CY" "$ZOOM")
e2e_log "$shown stars in the window"
[ "$shown" -ge 20 ] && [ "$shown" -le 100 ] || e2e_fail "$shown stars on the first screen, not 20 to 100"
dots=$(python3 "$MAP_VIEW" dots "$SHOT")
[ "$dots" -ge 8 ] || e2e_fail "only $dots star-like dots in the map's middle (see $SHOT)"

e2e_log "with the count field open, each wheel notch shows within a quarter second"
click_at "$TOOLBAR_PROBE"
shot_until explore_probe_open "the probe dialog does not open" probe_dialog_shown
click_at "$PROBE_COUNT"
park
for notch in in out in out in; do
    if [ "$notch" = in ]; then button=5; ZOOM=$((ZOOM - ZOOM / 5)); want=10; else button=4; ZOOM=$((ZOOM + ZOOM / 5)); want=8; fi
    xdotool click "$button"
    sleep 0.25
    shot explore_wheel_field_open
    side=$(python3 "$MAP_VIEW" side "$SHOT" 512 368)
    [ "$side" = "$want" ] || e2e_fail "a wheel notch $notch to zoom $ZOOM did not show within 0.25 s: the home star is $side pixels, not $want (see $SHOT)"
done
click_at "$TOOLBAR_PROBE"  # closes the field, then the dialog
park
shot_until explore_probe_closed "the probe dialog stays" eval '! probe_dialog_shown'

# drag_moves NAME EMPTY: a 100-pixel drag of the map; at least 9 of 10 star-like dots of the
# screenshot before it are gone from their places after it. EMPTY=1: the view holds no star, so
# it shows no dot at all.
drag_moves() {
    local before after counts dots stayed
    shot "$1_before"
    before=$SHOT
    drag 400 400 100 0
    shot "$1_after"
    after=$SHOT
    read -r dots stayed < <(python3 "$MAP_VIEW" moved "$before" "$after")
    e2e_log "$1: $stayed of $dots star-like dots stayed"
    if [ "$2" = 1 ]; then
        [ "$dots" = 0 ] || e2e_fail "$dots star-like dots where the galaxy has no star (see $before)"
    else
        [ "$dots" -ge 8 ] || e2e_fail "only $dots star-like dots among the stars (see $before)"
    fi
    [ $((stayed * 10)) -le "$dots" ] || e2e_fail "$stayed of $dots star-like dots did not move in the drag (see $before, $after)"
}

e2e_log "100-pixel drags: close to the home, farther out, an empty stretch"
drag_moves explore_drag_close 0
wheel 3 out
drag_moves explore_drag_far 0
stars_shown || e2e_fail "after the drags the stars are not where usermap.bin puts them (see $SHOT)"
click_at "$TOOLBAR_MINIMAP"
e2e_log "the minimap shows the galaxy's shape: lit arms and dark gaps, not a white disc"
shot explore_minimap
# The galaxy's middle on the minimap (340 map units a pixel from (15, 495)), and the square
# within seven tenths of its radius.
mid_x=$((15 + 32768 / 340)) mid_y=$((495 + 32768 / 340)) reach=$((galaxy_radius * 7 / 10 / 340))
lit=$(python3 "$MAP_VIEW" lit "$SHOT" $((mid_x - reach)) $((mid_y - reach)) $((mid_x + reach)) $((mid_y + reach)))
area=$(((2 * reach + 1) * (2 * reach + 1)))
e2e_log "$lit of $area minimap pixels lit round the galaxy's middle"
[ $((lit * 10)) -ge $((area * 3)) ] && [ $((lit * 10)) -le $((area * 8)) ] ||
    e2e_fail "$lit of $area minimap pixels lit: no shape to see (see $SHOT)"
click_at "20 500"  # the minimap's top-left: far outside the galaxy's disc
CX=$(((20 - 15) * 340))
CY=$(((500 - 495) * 340))
click_at "$TOOLBAR_MINIMAP"
park
drag_moves explore_drag_empty 1

e2e_log "a click selects the home star, then a search selects another: the probe dialog aims at the one found"
target=$(python3 "$MAP_VIEW" list "$dir/usermap.bin" | awk -v h="$home" 'NR > 100 && $2 != h && $3 == 0 && !t { t = $2 } END { print t }')
[ -n "$target" ] || e2e_fail "no other star in the cache"
click_at "$TOOLBAR_SEARCH"
shot_until explore_search_open "the search box does not open" search_box_shown
type_into "$SEARCH_FIELD" "$home"
click_at "$SEARCH_BUTTON"
click_at "$VIEW_MIDDLE"
retype_in "$SEARCH_FIELD" "$target"
click_at "$SEARCH_BUTTON"
park
shot explore_search_found
click_at "$TOOLBAR_PROBE"
shot_until explore_probe_aimed "the probe dialog does not open" probe_dialog_shown
type_into "$PROBE_OWN" "$own"
type_into "$PROBE_COUNT" 3
e2e_server_mark
click_at "$PROBE_SEND"
sent=$(e2e_wait_event "^probe (sent|refused) $DEMO_LOGIN " 30)
e2e_log "server: $sent"
[[ "$sent" == "probe sent $DEMO_LOGIN ${own%%:*}#${own##*:}#$target#0#3" ]] ||
    e2e_fail "the probe did not go to star $target, found by the search: '$sent'"

e2e_log "a minimap jump keeps the probe dialog's aim"
click_at "$TOOLBAR_MINIMAP"
click_at "110 590"
click_at "$TOOLBAR_MINIMAP"
e2e_server_mark
click_at "$PROBE_SEND"
sent=$(e2e_wait_event "^probe (sent|refused) $DEMO_LOGIN " 30)
[[ "$sent" == "probe sent $DEMO_LOGIN ${own%%:*}#${own##*:}#$target#0#3" ]] ||
    e2e_fail "after the minimap jump the probe did not go to star $target: '$sent'"
park
shot explore_after_jump
client_close

e2e_log "the next start: the pointer rests on a star behind the login form; nothing is stamped as asked"
# A star the first run never asked for, apart from the others where the map lies behind the form
# (the camera's first place), left of the star panel.
picked=$(python3 - "$E2E_LIB" "$dir/usermap.bin" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import map_view
stars = map_view.read_stars(sys.argv[2])
data = open(sys.argv[2], "rb").read()
asked = [struct.unpack_from("<i", data, i * map_view.RECORD + 36)[0] for i in range(len(stars))]
placed = [(s, *map_view.window_pos(s, 33000, 32300, 1000)[:2]) for s in stars]
for s, x, y in placed:
    if asked[s["index"] - 1] != 0 or not (60 <= x <= 700 and 100 <= y <= 650):
        continue
    if all(o is s or (ox - x) ** 2 + (oy - y) ** 2 > 30 ** 2 for o, ox, oy in placed):
        print(s["number"], x, y)
        break
PY
)
read -r rest_star fx fy <<<"$picked"
[ -n "${fy:-}" ] || e2e_fail "no star apart from the others behind the form"
client_start "$dir"
form_settled explore_second_start
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + fx)) $((WIN_Y + fy))
sleep 1.5  # well past the 0.6 s that makes the star hovered
shot explore_rest_behind_form
retype_in "$LOGIN_FIELD" "$DEMO_LOGIN"
retype_in "$PASSWORD_FIELD" "$DEMO_PASSWORD"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^request 5,11$" 60 >/dev/null
wait_in_game explore_second_login
e2e_log "in game star $rest_star, found by its number, at the view's middle: a rest on it asks for it at once"
click_at "$TOOLBAR_SEARCH"
shot_until explore_second_search "the search box does not open" search_box_shown
type_into "$SEARCH_FIELD" "$rest_star"
click_at "$SEARCH_BUTTON"
click_at "$TOOLBAR_SEARCH"
e2e_geometry "$MAIN_WIN"
# shellcheck disable=SC2086
xdotool mousemove --sync $((WIN_X + ${VIEW_MIDDLE% *})) $((WIN_Y + ${VIEW_MIDDLE#* }))
e2e_wait_event "^planets star $rest_star$" 30 >/dev/null
client_close

e2e_log "a server started by hand without an accounts file takes demo / demo"
e2e_stop_server
: >"$SERVER_LOG"
SERVER_MARK=0
"$KESTRAVA_BUILD/kestrava-server" --listen 127.0.0.1 --port 443 --keepalive-ms 0 --log "$SERVER_LOG" \
    >"$E2E_TEMP/server.stdout" 2>&1 &
SERVER_PID=$!
E2E_PIDS+=("$SERVER_PID")
e2e_wait_event '^listening ' 30 >/dev/null
DEMO_PASSWORD=demo
dir=$(e2e_workdir)
client_start "$dir"
log_in_with_map explore_hand_started
e2e_wait_event "^login ok $DEMO_LOGIN$" 30 >/dev/null
client_close
e2e_log "PASS"
