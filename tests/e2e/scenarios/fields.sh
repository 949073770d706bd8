# Scenario: the player edits the login form's fields as Windows edit fields edit: Shift with Home
# and the arrows selects, typing replaces the selection, a mouse drag and a double click select,
# Ctrl+A selects all (Ctrl+Alt+A, which is AltGr+A, does not), Ctrl with the arrows moves by word,
# the text, the caret and the weight of the letters are the control's, a field holds as many
# characters as the control, and the clipboard keys (Ctrl+X, Shift+Insert, Ctrl+C, Ctrl+V, Ctrl+Insert,
# Shift+Delete) cut, copy and paste; pastes stop at the field's width; each typed character shows
# at once although an open field slows the frames to one a second. The server then sees exactly
# the demo account.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

e2e_start_xvfb
e2e_start_server
dir=$(e2e_workdir)
client_start "$dir"
form_settled fields_start
fields_visible

# The login field's box in the window, its middle row, and a place right of any text in it.
FIELD_Y=$((FORM_Y + 270))
FIELD_END_X=$((FORM_X + 188))
FIELD_START_X=$((FORM_X + 73))
key() { xdotool key --delay 40 "$@"; client_sync; }
# The login field shows its caret: a column of its line dark in 11 of its 12 rows, taller than any
# letter. Wine's caret blinks, so two screenshots of the field compare fairly when both show it.
caret_shown() {
    [ "$(convert "$SHOT" -crop "114x12+$((FORM_X + 75))+$((FORM_Y + 264))" +repage -alpha off \
        -fx '(r<0.35 && g<0.35 && b<0.35) ? 1 : 0' -colorspace gray -scale '114x1!' \
        -format '%[fx:round(maxima.r*12)]' info:)" -ge 11 ]
}

# Once the client has taken the key (its answers to the pings that follow it), the character is
# drawn: it does not wait for the field's slow frame tick.
e2e_log "typed characters show at once, each in the first screenshot after the client took its key"
for c in d e m o; do
    shot fields_before_key
    before=$(field_dark_pixels 260)
    xdotool key "$c"
    client_sync
    shot fields_after_key
    after=$(field_dark_pixels 260)
    [ "$after" -gt "$before" ] || e2e_fail "'$c' did not show at once ($before dark pixels, then $after; see $SHOT)"
done

e2e_log "pastes fill the field and stop at its width, as typing does: a W after them does not fit"
key ctrl+a ctrl+c End
for _ in $(seq 8); do xdotool key ctrl+v; done
client_sync
shot_until fields_full "no caret in the full field" caret_shown
full=$(field_dark_pixels 260)
e2e_type "W"
client_sync
shot_until fields_still_full "no caret in the field after the W" caret_shown
[ "$(field_dark_pixels 260)" = "$full" ] || e2e_fail "the full field took more text (see $ARTIFACTS/${KESTRAVA_CLIENT}_fields_full.png and $SHOT)"

e2e_log "Ctrl+A selects all and typing replaces it; the password is cut with Ctrl+X"
key ctrl+a
e2e_type "$DEMO_PASSWORD"
key ctrl+a ctrl+x
shot fields_cut
expect "Ctrl+X left text in the login field" eval '! login_field_has_text'

e2e_log "Shift+Insert pastes it into the password field"
click_at "$PASSWORD_FIELD"
key shift+Insert
shot fields_password_pasted
expect "nothing was pasted into the password field" password_field_has_text

e2e_log "Shift+Home selects what was typed, and the login typed then replaces it"
click_at "$LOGIN_FIELD"
e2e_type "nobody"
key shift+Home
shot fields_selected
selected=$(e2e_count_where "$SHOT" "114x13+$((FORM_X + 75))+$((FORM_Y + 264))" 'b>0.4 && r<0.3 && b>g+0.1')
[ "$selected" -gt 60 ] || e2e_fail "Shift+Home shows no selection (see $SHOT)"
e2e_type "$DEMO_LOGIN"

e2e_log "a double click selects the last word, Backspace takes it, Shift+Left and Delete the blank"
e2e_type " junk"
e2e_geometry "$MAIN_WIN"
xdotool mousemove --sync $((WIN_X + FIELD_END_X)) $((WIN_Y + FIELD_Y)) click --repeat 2 --delay 80 1
client_sync
key BackSpace shift+Left Delete

e2e_log "Ctrl+C and Ctrl+V double the login; Shift+Left four times and Shift+Delete cut the copy"
key ctrl+a ctrl+c End ctrl+v
shot fields_doubled
key shift+Left shift+Left shift+Left shift+Left shift+Delete

e2e_log "Ctrl+Insert copies, End and Shift+Insert double it again; a mouse drag selects all and the login replaces it"
key ctrl+a ctrl+Insert End shift+Insert
xdotool mousemove --sync $((WIN_X + FIELD_END_X)) $((WIN_Y + FIELD_Y)) mousedown 1
sleep 0.1
xdotool mousemove --sync $((WIN_X + FIELD_END_X - 60)) $((WIN_Y + FIELD_Y))
sleep 0.1
xdotool mousemove --sync $((WIN_X + FIELD_START_X - 20)) $((WIN_Y + FIELD_Y))
sleep 0.1
xdotool mouseup 1
client_sync
e2e_type "$DEMO_LOGIN"
shot fields_edited
e2e_log "the edited fields (look at them): $SHOT"

# The login field's left edge in the window, and the rows of its line of text.
FIELD_LEFT=$((FORM_X + 71))
LINE_TOP=$((FORM_Y + 264))
# Paper or ink of one column of the line: how many of its 12 rows are dark.
column_dark() { e2e_count_where "$SHOT" "1x12+$1+$LINE_TOP" 'r<0.35 && g<0.35 && b<0.35'; }
# The rightmost column of the field's line that holds ink, relative to the field's left edge.
ink_right() {
    local x
    for x in $(seq 116 -1 7); do
        [ "$(column_dark $((FIELD_LEFT + x)))" -gt 0 ] && { echo "$x"; return; }
    done
    echo 0
}

e2e_log "the text sits where the Edit control puts it: the caret at the start stands 7 px in, left of the first letter's ink"
key ctrl+a
e2e_type "$DEMO_LOGIN"
key Home
client_sync
# Wine's caret blinks: one of a few screenshots shows it.
for _ in $(seq 8); do
    shot fields_caret_home
    [ "$(column_dark $((FIELD_LEFT + 7)))" -ge 11 ] && break
    sleep 0.15
done
[ "$(column_dark $((FIELD_LEFT + 7)))" -ge 11 ] || e2e_fail "no caret 7 px inside the field (see $SHOT)"
for x in 4 5 6; do
    [ "$(column_dark $((FIELD_LEFT + x)))" = 0 ] || e2e_fail "ink $x px inside the field, left of the caret (see $SHOT)"
done
e2e_log "the field's frame is the control's: grey outside, a white ring, then the sunken edge"
frame=$(e2e_count_where "$SHOT" "122x1+$FIELD_LEFT+$((FORM_Y + 260))" 'abs(r-0.68)<0.04 && abs(g-0.68)<0.04 && abs(b-0.68)<0.04')
ring=$(e2e_count_where "$SHOT" "120x1+$((FIELD_LEFT + 1))+$((FORM_Y + 261))" 'r>0.97 && g>0.97 && b>0.97')
[ "$frame" -ge 120 ] && [ "$ring" -ge 118 ] || e2e_fail "the field's frame is not the control's ($frame grey, $ring white; see $SHOT)"
e2e_log "the field's text is of the control's weight: the login's letters have no more dark core than its smoothed font"
core=$(e2e_count_where "$SHOT" "30x10+$((FIELD_LEFT + 6))+$((FORM_Y + 266))" 'r<0.31 && g<0.31 && b<0.31')
[ "$core" -le 70 ] || e2e_fail "the login's letters are heavy: $core dark pixels (see $SHOT)"

e2e_log "a field holds as many digits as the control: 18 (±1) in the login field"
key ctrl+a
e2e_type "7777777777777777777777777"
key Home
client_sync
shot fields_digits
right=$(ink_right)
# 18 digits of 6 px from 7 px in end at 114; one digit more or less is 6 px either way.
[ "$right" -ge 108 ] && [ "$right" -le 116 ] || e2e_fail "the digits end $right px inside the field, not 114 ±6 (see $SHOT)"

e2e_log "Ctrl+Right and Ctrl+Left move by word; Ctrl+Alt+A (AltGr+A) selects nothing"
key ctrl+a
e2e_type "x $DEMO_LOGIN"
key Home ctrl+Right shift+Home Delete End
e2e_type " junk"
key ctrl+Left shift+End Delete BackSpace
key ctrl+alt+a
e2e_type "Q"
key BackSpace
shot fields_words
e2e_log "the field after the word moves (look at it): $SHOT"

e2e_log "connect: the server sees the demo login and its password"
e2e_server_mark
click_at "$CONNECT"
e2e_wait_event "^digest ok $DEMO_LOGIN$" 60 >/dev/null
e2e_wait_event "^request 5,11$" 60 >/dev/null
client_close
e2e_log "PASS"
