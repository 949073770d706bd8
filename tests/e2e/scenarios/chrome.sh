# Scenario: the window chrome. The close button lights up under the pointer (screenshot kept as
# an artefact) and a click on it ends the program with exit code 0; a click on the minimize
# button minimizes the window; a drag released outside the window changes nothing; a missing
# picture file shows a box naming it and ends the program with a non-zero code. KESTRAVA_CLIENT says which client runs: linux or wine.
: "${KESTRAVA_CLIENT:?KESTRAVA_CLIENT must be linux or wine}"
# lib_server.sh brings lib.sh and the pixel counter e2e_count_where; no server is started.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"

W=1024  # the window's width; the buttons are counted from its right edge
CLOSE_X=$((W - 22))
MINIMIZE_X=$((W - 84))
BUTTON_Y=10
ERROR_CAPTION="Kestrava start-up error"

e2e_start_xvfb
if [ "$KESTRAVA_CLIENT" = wine ]; then e2e_wine_prefix; fi

# start_client DIR: sets MAIN_WIN for the main window (or leaves it to the caller when the
# program is not expected to get that far).
start_client() {
    if [ "$KESTRAVA_CLIENT" = wine ]; then
        WINEDEBUG=-all,trace+msgbox e2e_start_wine "$1"
    else
        e2e_start_linux "$1"
    fi
}

# main_window: the program's main window, or a failure that says what the program was doing.
main_window() {
    local id
    id=$(e2e_poll_window Kestrava 120)
    if [ -z "$id" ]; then
        e2e_log "program alive: $(kill -0 "$PROGRAM_PID" 2>/dev/null && echo yes || echo no); its output:"
        cat "$dir/stdout.log" >&2 || true
        local w
        for w in $(xdotool search --name '^Kestrava$' 2>/dev/null); do
            xwininfo -id "$w" | grep -E 'xwininfo|Map State|geometry' >&2 || true
        done
        e2e_fail "no window named 'Kestrava'"
    fi
    echo "$id"
}

expect_exit() {  # expect_exit WHAT CODE-TEST
    e2e_wait_exit "$PROGRAM_PID" 60
    [ "$EXIT_CODE" != 124 ] || e2e_fail "$1: the program is still running"
    eval "[ \"\$EXIT_CODE\" $2 ]" || e2e_fail "$1: exit code $EXIT_CODE"
}

e2e_log "the chrome, with the close button under the pointer"
dir=$(e2e_workdir)
start_client "$dir"
MAIN_WIN=$(main_window)
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + CLOSE_X)) $((WIN_Y + BUTTON_Y))
# While the login form's fields are open the scene is redrawn once a second: screenshots until the
# button shows lit, however late that frame comes.
for _ in $(seq 60); do
    sleep 0.5
    shot=$(e2e_screenshot "$MAIN_WIN" "${KESTRAVA_CLIENT}_chrome")
    lit_close=$(e2e_count_where "$shot" 40x14+$((W - 43))+3 'r>0.55 && g<0.45 && b<0.35')
    [ "$lit_close" -gt 150 ] && break
done
e2e_log "screenshot: $shot"
[ "$lit_close" -gt 150 ] || e2e_fail "the close button is not lit under the pointer ($lit_close lit pixels, see $shot)"
lit_minimize=$(e2e_count_where "$shot" 22x14+$((W - 95))+3 'r>0.55 && g<0.45 && b<0.35')
[ "$lit_minimize" -lt 10 ] || e2e_fail "the minimize button looks lit too (see $shot)"
logo=$(e2e_count_where "$shot" 100x22+$((W - 105))+24 'r>0.55 && g>0.3 && b<0.3 && r>b+0.35')
[ "$logo" -gt 80 ] || e2e_fail "no amber logo at the right of the logo strip ($logo pixels, see $shot)"
dark=$(e2e_count_where "$shot" 200x100+40+560 'r<0.25 && g<0.25 && b<0.3')
[ "$dark" -gt 18000 ] || e2e_fail "the backdrop is not the dark deep-space picture (see $shot)"

e2e_log "a click on the close button"
xdotool click 1  # the pointer is still on it
expect_exit "close button" "= 0"

e2e_log "a click on the minimize button"
dir=$(e2e_workdir)
start_client "$dir"
MAIN_WIN=$(main_window)
e2e_watch_iconify
e2e_sync "$MAIN_WIN"
e2e_click "$MAIN_WIN" "$MINIMIZE_X" "$BUTTON_Y"
e2e_wait_iconified "$MAIN_WIN" 20 || e2e_fail "the window did not minimize"
sleep 1
kill -0 "$PROGRAM_PID" 2>/dev/null || e2e_fail "the program ended instead of minimizing"
e2e_close "$MAIN_WIN"  # as from the taskbar
expect_exit "close request after minimizing" "= 0"

# A drag from the backdrop released outside the window: above the top-right corner, out to the
# right beside the title bar, and above the minimize button. There is no mouse capture, so the
# release belongs to whatever lies there; the program neither ends nor minimizes.
e2e_log "drags released outside the window"
dir=$(e2e_workdir)
start_client "$dir"
MAIN_WIN=$(main_window)
e2e_sync "$MAIN_WIN"
e2e_geometry "$MAIN_WIN"
iconified_before=$(wc -l <"$E2E_TEMP/iconify.log")  # a new window may reuse the id of the last one
for outside in "$((W + 20)) -20" "$((W + 30)) 10" "$((W - 84)) -15"; do
    read -r out_x out_y <<<"$outside"
    xdotool mousemove --sync $((WIN_X + 700)) $((WIN_Y + 600)) mousedown 1
    xdotool mousemove --sync $((WIN_X + 800)) $((WIN_Y + 300))
    xdotool mousemove --sync $((WIN_X + out_x)) $((WIN_Y + out_y))
    xdotool mouseup 1
    sleep 1
    kill -0 "$PROGRAM_PID" 2>/dev/null || e2e_fail "a drag released at ($out_x, $out_y) ended the program"
    if tail -n +$((iconified_before + 1)) "$E2E_TEMP/iconify.log" | grep -qx "iconify $MAIN_WIN"; then
        e2e_fail "a drag released at ($out_x, $out_y) minimized the window"
    fi
done
e2e_close "$MAIN_WIN"
expect_exit "close request after the drags" "= 0"

e2e_log "a missing picture file"
dir=$(mktemp -d "$E2E_TEMP/run.XXXXXX")
cp -r "$KESTRAVA_BUILD/res" "$dir/res"
rm "$dir/res/window/7.bmp"
start_client "$dir"
box=$(e2e_poll_window "$ERROR_CAPTION" 120)
[ -n "$box" ] || e2e_fail "no message box captioned '$ERROR_CAPTION'"
sleep 0.5
e2e_shoot "$ARTIFACTS/${KESTRAVA_CLIENT}_missing_picture.png"
# The SDL box's text goes to stderr as well; Wine traces the text of each box it shows.
grep -q 'res/window/7\.bmp' "$dir/stdout.log" || e2e_fail "the box does not name res/window/7.bmp"
xdotool mousemove --sync --window "$box" 10 10
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key --window "$box" Return 2>/dev/null || true
expect_exit "missing picture" "= 1"  # a crash would give another code
e2e_log "PASS"
