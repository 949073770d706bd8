# The player's steps with the map search box and the probe dialog, and the checks of what they
# show, for both builds. Source after login_steps.sh.

# Window places: the toolbar buttons 4 and 5, the search box (origin 10, 55) and the probe dialog
# (origin 10, 110).
TOOLBAR_SEARCH="935 68"
TOOLBAR_PROBE="965 68"
SEARCH_FIELD="70 75"
SEARCH_BUTTON="200 75"
SEARCH_KIND_NAME="28 123"     # option 2
SEARCH_KIND_MOVE="28 143"     # option 3
SEARCH_KIND_SERVER="28 203"   # option 6
PROBE_TARGET="70 130"
PROBE_OWN="70 180"
PROBE_COUNT="200 180"
PROBE_SEND="200 130"
PROBE_BLANK="200 240"         # inside the dialog, in no field
# The star the view rests on is at the viewport's middle; its marker stands 30 left and 32 above.
VIEW_MIDDLE="512 368"
MARKER_BOX="32x32+482+336"

# The grey (178/256 at 0.9) of the labels and texts, over the dark fill.
grey='g>0.5 && g<0.75 && abs(r-g)<0.06 && abs(b-g)<0.08'
# The grey label texts of each dialog (the six options; the probe dialog's two options).
search_labels() { e2e_count_where "$SHOT" 190x110+40+87 "$grey"; }
probe_labels() { e2e_count_where "$SHOT" 190x40+40+195 "$grey"; }
search_box_shown() { [ "$(search_labels)" -gt 300 ]; }
probe_dialog_shown() { [ "$(probe_labels)" -gt 150 ]; }
search_status_shown() { [ "$(e2e_count_where "$SHOT" 230x14+20+225 "$grey")" -gt 40 ]; }
probe_status_crop() { convert "$SHOT" -crop 230x14+20+255 +repage "$ARTIFACTS/${KESTRAVA_CLIENT}_$1.png"; }
probe_status_shown() { [ "$(e2e_count_where "$SHOT" 230x14+20+255 "$grey")" -gt 40 ]; }
# The closed target field draws its text in grey at (25, 134).
probe_target_shown() { [ "$(e2e_count_where "$SHOT" 115x14+22+122 "$grey")" -gt 15 ]; }
marker_at_middle() { [ "$(e2e_count_where "$SHOT" "$MARKER_BOX" "$amber")" -gt 80 ]; }

# field_opens_over_scene NAME FIELD: a press opens the field, and every screenshot of the next
# second still shows the scene round it, not a black window waiting for the next frame (the
# frames come once a second while a field is open).
scene_shown() { [ "$(e2e_count_where "$SHOT" 200x200+400+400 'r+g+b>0.03')" -gt 20000 ]; }
field_opens_over_scene() {
    local i fx fy
    e2e_geometry "$MAIN_WIN"
    read -r fx fy <<<"$2"
    xdotool mousemove --sync $((WIN_X + fx)) $((WIN_Y + fy)) click 1
    for i in $(seq 10); do
        shot "$1"
        scene_shown || e2e_fail "the window is black round the field just opened (see $SHOT)"
        sleep 0.05
    done
}

# retype_in FIELD TEXT: a click opens the field (the caret lands where it was clicked), End and
# enough Backspaces empty it, then the keys.
retype_in() {
    click_at "$1"
    xdotool key End
    for _ in $(seq 40); do xdotool key BackSpace; done
    e2e_type "$2"
    client_sync
}

# The star cache the client wrote: one line "index number own x y name" a star.
stars_of() { python3 "$E2E_LIB/map_view.py" list "$1"; }

# press_yes_in CAPTION NAME: photographs the Yes/No box as NAME and presses its Yes button, the left
# one of the pair centred at the bottom in both builds.
press_yes_in() { press_in_box "$1" "$2" -41; }
