# Scenario: the window appears centred with its status line, and a close request from the system
# ends the program with exit code 0 and its files saved.
# KESTRAVA_CLIENT says which client runs: linux or wine.
: "${KESTRAVA_CLIENT:?KESTRAVA_CLIENT must be linux or wine}"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib.sh"

e2e_start_xvfb 1600x1000
read -r DESKTOP_W DESKTOP_H < <(e2e_desktop_size)
dir=$(e2e_workdir)
if [ "$KESTRAVA_CLIENT" = wine ]; then
    e2e_wine_prefix
    e2e_start_wine "$dir"
else
    e2e_start_linux "$dir"
fi

win=$(e2e_find_window Kestrava 120)
e2e_geometry "$win"
e2e_log "window $win at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H on a ${DESKTOP_W}x$DESKTOP_H desktop"
if [ "$WIN_W" != 1024 ] || [ "$WIN_H" != 700 ]; then e2e_fail "client area is ${WIN_W}x$WIN_H, not 1024x700"; fi
if [ "$WIN_X" != $((DESKTOP_W / 2 - 512)) ] || [ "$WIN_Y" != $((DESKTOP_H / 2 - 350)) ]; then
    e2e_fail "window at $WIN_X,$WIN_Y is not centred on the desktop"
fi

# The status line is the only white drawing: white pixels on its line, none in the rest of the
# title bar beside it. Screenshots until a frame shows that, however late the first one comes (an
# unpainted Wine window is all white).
for _ in $(seq 60); do
    shot=$(e2e_screenshot "$win" "${KESTRAVA_CLIENT}_window")
    text=$(e2e_count_pixels "$shot" 250x18+0+1 240)
    beside=$(e2e_count_pixels "$shot" 500x18+300+1 240)
    [ "$text" -ge 150 ] && [ "$beside" = 0 ] && break
    sleep 0.5
done
e2e_log "screenshot: $shot"
[ "$text" -ge 150 ] || e2e_fail "no status line at the top left ($text white pixels, see $shot)"
[ "$beside" = 0 ] || e2e_fail "$beside white pixels beside the status line (see $shot)"

e2e_close "$win"
e2e_wait_exit "$PROGRAM_PID" 60
[ "$EXIT_CODE" = 0 ] || e2e_fail "exit code $EXIT_CODE after the close request (124: still running)"
for file in usermap.bin client.bin alliances.bin; do
    [ -f "$dir/$file" ] || e2e_fail "$file was not saved"
done
[ "$(stat -c %s "$dir/client.bin")" = 68 ] || e2e_fail "client.bin is not 68 bytes"
[ "$(stat -c %s "$dir/alliances.bin")" = 16000 ] || e2e_fail "alliances.bin is not 16000 bytes"
e2e_log "PASS: $KESTRAVA_CLIENT window"
