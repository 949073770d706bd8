# A player's steps on the galaxy map and the checks of what the client draws there, for both
# builds. Source after login_steps.sh. The camera is followed in the shell (CX, CY, ZOOM) with the
# client's own rules, and map_view.py says where that camera puts each star of usermap.bin.
MAP_VIEW="$E2E_LIB/map_view.py"
W=1024
PARK="300 30"  # the logo strip: the pointer rests there, over no star
CX=33000
CY=32300
ZOOM=1000
ZOOM_CAP=1000000

# The toolbar buttons: window x of each, at y 68 inside 52..84.
TOOLBAR_RELOAD="$((W - 180)) 68"
TOOLBAR_FLEETS="$((W - 120)) 68"
TOOLBAR_MINIMAP="$((W - 30)) 68"

park() { e2e_pointer_to $((WIN_X + 300)) $((WIN_Y + 30)); client_sync; }

# log_in_as_demo: the form's fields, the check box when asked, connect; waits until in game.
log_in_as_demo() {
    form_settled "$1"
    if [ "${2:-}" != saved ]; then
        e2e_type "$DEMO_LOGIN"
        type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
        click_at "$SAVE_BOX"
    fi
    click_at "$CONNECT"
    e2e_wait_event "^request 5,11$" 60 >/dev/null
}

# wait_in_game NAME: the waiting box is gone; the screenshot NAME shows the map.
wait_in_game() {
    e2e_geometry "$MAIN_WIN"
    park
    shot_until "$1" "the waiting box stays up" eval '! overlay_shown'
    client_sync
    shot "$1"
}

# wheel NOTCHES out|in: turns the wheel over the map, following the zoom as the client does.
wheel() {
    local button=5 i
    [ "$2" = out ] && button=4  # wheel up, away from the player: zoom out
    e2e_geometry "$MAIN_WIN"
    for i in $(seq "$1"); do
        xdotool click "$button"
        if [ "$2" = out ]; then ZOOM=$((ZOOM + ZOOM / 5)); else ZOOM=$((ZOOM - ZOOM / 5)); fi
        [ "$ZOOM" -lt 10 ] && ZOOM=10
        [ "$ZOOM" -gt "$ZOOM_CAP" ] && ZOOM=$ZOOM_CAP
        sleep 0.05
    done
    client_sync
}

# drag X0 Y0 DX DY: presses, moves in steps and releases; the camera follows by Round(d / k).
drag() {
    local x0=$1 y0=$2 dx=$3 dy=$4 i
    e2e_geometry "$MAIN_WIN"
    xdotool mousemove --sync $((WIN_X + x0)) $((WIN_Y + y0)) mousedown 1
    for i in 1 2 3 4 5; do
        xdotool mousemove --sync $((WIN_X + x0 + dx * i / 5)) $((WIN_Y + y0 + dy * i / 5))
        sleep 0.05
    done
    xdotool mouseup 1
    read -r CX CY < <(python3 -c "
k = 1064 / $ZOOM
print($CX - round($dx / k), $CY - round($dy / k))")
    client_sync
    park
}

# follow DX DY: the camera after the map followed the pointer DX, DY pixels from the press.
follow() {
    read -r CX CY < <(python3 -c "
k = 1064 / $ZOOM
print($CX - round($1 / k), $CY - round($2 / k))")
}

# drag_out_and_back X0 Y0 X1 Y1: presses at (X0, Y0), moves 100 pixels left, leaves the window to
# the left and releases there, comes back with the button up to (X1, Y1) and rests there. The
# release outside reaches no window of the client; the first move back in says the button is up,
# so the map stays where the last move inside left it.
drag_out_and_back() {
    e2e_geometry "$MAIN_WIN"
    xdotool mousemove --sync $((WIN_X + $1)) $((WIN_Y + $2)) mousedown 1
    sleep 0.1
    xdotool mousemove --sync $((WIN_X + $1 - 100)) $((WIN_Y + $2))
    sleep 0.1
    xdotool mousemove --sync $((WIN_X - 60)) $((WIN_Y + $2))
    sleep 0.1
    xdotool mouseup 1
    sleep 0.2
    xdotool mousemove --sync $((WIN_X - 60)) $((WIN_Y + $4))
    sleep 0.1
    xdotool mousemove --sync $((WIN_X + $3 - 50)) $((WIN_Y + $4 - 50))
    sleep 0.1
    xdotool mousemove --sync $((WIN_X + $3)) $((WIN_Y + $4))
    client_sync
    follow -100 0
}

# drag_released_at X0 Y0 X1 Y1 X2 Y2: presses at (X0, Y0), moves in steps to (X1, Y1) and releases
# there (where something other than the map may take the release), then moves on with the button
# up to (X2, Y2). The map follows only to (X1, Y1), or to the last point below the title strip.
drag_released_at() {
    local i
    e2e_geometry "$MAIN_WIN"
    xdotool mousemove --sync $((WIN_X + $1)) $((WIN_Y + $2)) mousedown 1
    for i in 1 2 3 4 5; do
        xdotool mousemove --sync $((WIN_X + $1 + ($3 - $1) * i / 5)) $((WIN_Y + $2 + ($4 - $2) * i / 5))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.2
    for i in 1 2 3; do
        xdotool mousemove --sync $((WIN_X + $3 + ($5 - $3) * i / 3)) $((WIN_Y + $4 + ($6 - $4) * i / 3))
        sleep 0.05
    done
    client_sync
}

# stars_shown NAME: the screenshot NAME shows at least 3 isolated stars of usermap.bin where the
# current camera puts them.
stars_shown() {
    python3 "$MAP_VIEW" stars "$SHOT" "$CLIENT_DIR/usermap.bin" "$CX" "$CY" "$ZOOM" 3 >&2
}

# planets_asked NUMBER: how many times the server answered (2,7) for that star since the mark.
planets_asked() { e2e_server_events | grep -c -x "planets star $1" || true; }

# file_stamp FILE: changes whenever the file is written again (a new file renamed over it, or new bytes).
file_stamp() { python3 -c 'import os, sys; s = os.stat(sys.argv[1]); print(s.st_ino, s.st_mtime_ns)' "$1"; }
