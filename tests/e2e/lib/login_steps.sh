# A player's steps on the login form and the checks of what the client shows and leaves, for both
# builds. Source after lib_server.sh; KESTRAVA_CLIENT says which client runs: linux or wine.
: "${KESTRAVA_CLIENT:?KESTRAVA_CLIENT must be linux or wine}"

# The form's origin in the window, and its places (window pixels).
FORM_X=260
FORM_Y=170
LOGIN_FIELD="$((FORM_X + 130)) $((FORM_Y + 270))"
PASSWORD_FIELD="$((FORM_X + 130)) $((FORM_Y + 298))"
SAVE_BOX="$((FORM_X + 78)) $((FORM_Y + 323))"
CONNECT="$((FORM_X + 241)) $((FORM_Y + 358))"
CLOSE_BUTTON="1000 10"
MINIMIZE_BUTTON="940 10"
BOX_CAPTION="Password check"
MAIN_WIN=""
CLIENT_DIR=""
SHOT=""

if [ "$KESTRAVA_CLIENT" = wine ]; then e2e_wine_prefix; fi

# client_start DIR: starts the client in DIR, talking to 127.0.0.1; sets MAIN_WIN.
client_start() {
    CLIENT_DIR=$1
    # A package brings its own kestrava.ini, whose defaults must reach the local server as they are.
    # E2E_SERVER_NAME and E2E_CLIENT_INI (more lines of settings) let a scenario set its own.
    if [ -z "$KESTRAVA_PACKAGE" ]; then
        printf 'server = %s\n%s' "${E2E_SERVER_NAME:-127.0.0.1}" "${E2E_CLIENT_INI:-}" >"$1/kestrava.ini"
    fi
    if [ "$KESTRAVA_CLIENT" = wine ]; then
        # Wine's own trace of the boxes it shows is how the scenario reads a box's text.
        WINEDEBUG=-all,trace+msgbox e2e_start_wine "$1"
    else
        e2e_start_linux "$1"
    fi
    MAIN_WIN=$(e2e_poll_window Kestrava 120)
    if [ -z "$MAIN_WIN" ]; then
        if kill -0 "$PROGRAM_PID" 2>/dev/null; then e2e_log "the client runs without a window"; else e2e_log "the client has ended"; fi
        e2e_log "client output:"; cat "$1/stdout.log" "$E2E_TEMP/stdout.log" >&2 2>/dev/null || true
        e2e_fail "no window named 'Kestrava'"
    fi
    # The first frames and the edit fields, which the first steps click and type into.
    shot_until "$(basename "$0" .sh)_started" "the login form and its edit fields are not drawn" form_ready
}

# client_close: the title bar's close area; the program must end with exit code 0.
client_close() {
    # shellcheck disable=SC2086
    e2e_click "$MAIN_WIN" $CLOSE_BUTTON
    e2e_wait_exit "$PROGRAM_PID" 60
    [ "$EXIT_CODE" = 0 ] || e2e_fail "the client ended with exit code $EXIT_CODE (124: still running)"
}

# client_sync: e2e_sync for the client's main window.
client_sync() { e2e_sync "$MAIN_WIN"; }

# click_at X Y: a click at window coordinates, taken by the client before the next step.
# shellcheck disable=SC2086
click_at() { e2e_click "$MAIN_WIN" $1; client_sync; }

# type_into FIELD TEXT: a click in the field gives it the focus, then the keys.
type_into() {
    click_at "$1"
    e2e_type "$2"
    client_sync
}

shot() { SHOT=$(e2e_screenshot "$MAIN_WIN" "${KESTRAVA_CLIENT}${KESTRAVA_PACKAGE:+_$KESTRAVA_PACKAGE}_$1"); }

# What a screenshot shows. The connect button is amber and exists only while the form is drawn;
# the waiting box has a bright red outline; the check box shows an amber tick when on; a field
# holds text when it has more dark pixels than its caret alone.
amber='r>0.55 && g>0.3 && b<0.3 && r>b+0.35'
form_shown() { [ "$(e2e_count_where "$SHOT" 59x19+$((FORM_X + 212))+$((FORM_Y + 349)) "$amber")" -gt 100 ]; }
overlay_shown() { [ "$(e2e_count_where "$SHOT" 400x3+312+324 'r>0.6 && g<0.25 && b<0.25')" -gt 300 ]; }
save_box_on() { [ "$(e2e_count_where "$SHOT" 12x12+$((FORM_X + 72))+$((FORM_Y + 317)) "$amber")" -gt 6 ]; }
field_dark_pixels() { e2e_count_where "$SHOT" "114x13+$((FORM_X + 75))+$((FORM_Y + $1 + 4))" 'r<0.6 && g<0.6 && b<0.6'; }
login_field_has_text() { [ "$(field_dark_pixels 260)" -gt 30 ]; }
# Both edit fields painted: mostly white, whatever they hold (the form under them is dark).
field_white_pixels() { e2e_count_where "$SHOT" "114x13+$((FORM_X + 75))+$((FORM_Y + $1 + 4))" 'r>0.85 && g>0.85 && b>0.85'; }
fields_painted() { [ "$(field_white_pixels 260)" -gt 900 ] && [ "$(field_white_pixels 288)" -gt 900 ]; }
form_ready() { form_shown && fields_painted; }
password_field_has_text() { [ "$(field_dark_pixels 288)" -gt 30 ]; }

# The edit fields show over the form in both builds: the Linux backend draws them over the frame,
# and the Win32 backend keeps the GL drawing off its Edit controls. Fields that do not show are a
# failure, not a reason to skip the checks of their texts.
fields_visible() {
    [ "$(e2e_count_where "$SHOT" "114x13+$((FORM_X + 75))+$((FORM_Y + 264))" 'r>0.85 && g>0.85 && b>0.85')" -gt 900 ] ||
        e2e_fail "the edit fields do not show (see $SHOT)"
}

expect() {  # expect DESCRIPTION CHECK...
    local what=$1
    shift
    "$@" || e2e_fail "$what (see $SHOT)"
}

# shot_until NAME DESCRIPTION CHECK...: screenshots (the last one kept as NAME) until CHECK holds,
# so that no check depends on how soon the next frame comes.
shot_until() {
    local name=$1 what=$2
    shift 2
    for _ in $(seq 150); do
        shot "$name"
        "$@" && return 0
        sleep 0.2
    done
    e2e_fail "$what (see $SHOT)"
}

# form_settled NAME: waits for the form, then for its edit fields, which paint a little after the
# frame that makes them; the screenshot NAME shows both.
form_settled() {
    shot_until "$1" "the login form is not drawn" form_shown
    shot_until "$1" "the login form's edit fields are not drawn" fields_painted
}

# log_in_with_map NAME: on the first start, types the demo account into the form (the login field
# has the focus), connects and waits out the map download: the server sent the map, usermap.bin is
# written and the waiting box is gone. Screenshots NAME_login and NAME_in_game.
log_in_with_map() {
    form_settled "$1_login"
    e2e_type "$DEMO_LOGIN"
    type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
    click_at "$CONNECT"
    e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
    e2e_wait_file "$CLIENT_DIR/usermap.bin" 60 || e2e_fail "usermap.bin was not written"
    shot_until "$1_in_game" "the waiting box stays after the download" eval '! overlay_shown'
}

# press_in_box CAPTION NAME DX [TEXT]: photographs the box captioned CAPTION as NAME, under Wine
# checks that it says TEXT (when given), clicks DX pixels right of the middle of its bottom edge,
# where its buttons sit in both builds, and waits for it to close.
press_in_box() {
    local box file X Y WIDTH HEIGHT SCREEN WINDOW
    box=$(e2e_poll_window "$1" 30)
    [ -n "$box" ] || e2e_fail "no message box captioned '$1'"
    file="$ARTIFACTS/${KESTRAVA_CLIENT}_$2.png"
    box_drawn "$box" "$file"
    e2e_log "message box: $file"
    if [ -n "${4:-}" ] && [ "$KESTRAVA_CLIENT" = wine ]; then
        wine_box_text_is "$4" || e2e_fail "the box does not say '$4'"
    fi
    eval "$(xdotool getwindowgeometry --shell "$box")"
    box_text_fits "$file" "$X" "$Y" "$WIDTH" "$HEIGHT"
    xdotool mousemove --sync $((X + WIDTH / 2 + $3)) $((Y + HEIGHT - 25)) click 1
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    e2e_fail "the box '$1' did not close"
}

# box_drawn BOX FILE: screenshots the screen as FILE until the box shows ink where box_text_fits
# looks for its text, and two screenshots in a row show it the same: it has painted itself whole.
box_drawn() {
    local X Y WIDTH HEIGHT SCREEN WINDOW previous="$E2E_TEMP/box_previous.png" crop="$E2E_TEMP/box_crop.png"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    rm -f "$previous"
    for _ in $(seq 100); do
        e2e_shoot "$2"
        convert "$2" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$crop"
        if [ -f "$previous" ] && [ "$(compare -metric AE "$previous" "$crop" null: 2>&1 || true)" = 0 ] &&
            [ "$(e2e_count_where "$crop" "$((WIDTH - 8))x$((HEIGHT > 52 ? HEIGHT - 48 : 4))+4+4" 'r+g+b<1.3')" -gt 0 ]; then
            return 0
        fi
        mv "$crop" "$previous"
        sleep 0.1
    done
    e2e_fail "the box $1 never showed its text still (see $2)"
}

# expect_message_box NAME TEXT: a box captioned "Password check" shows TEXT (UTF-8); it is
# photographed as NAME and closed with its OK button, centred at its bottom edge in both builds.
expect_message_box() { press_in_box "$BOX_CAPTION" "$1" 0 "$2"; }

# box_text_fits FILE X Y WIDTH HEIGHT: the text of the box at that place on the screen keeps paper
# between its ink and the box's sides, 2 px more on the right than on the left: both builds end the
# widest line with a blank's room, and a box that measures its text narrower than it draws it
# (and cuts the widest line's last letter at its edge) leaves no more on the right than on the left.
box_text_fits() {
    local gaps
    gaps=$(python3 - "$@" <<'PY'
import re, subprocess, sys
f, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
# The rows above the buttons, inside any frame the box draws.
crop = f"{w - 8}x{h - 48}+{x + 4}+{y + 4}"
out = subprocess.run(["convert", f, "-crop", crop, "+repage", "-colorspace", "gray", "-depth", "8", "txt:-"],
                     capture_output=True, text=True, check=True).stdout
cols = [int(m[1]) for m in re.finditer(r"^(\d+),\d+: \((\d+)", out, re.M) if int(m[2]) < 110]
print(f"{min(cols) + 4} {w - 5 - max(cols)}" if cols else "none")
PY
)
    [ "$gaps" != none ] || e2e_fail "no text in the box (see $1)"
    read -r BOX_LEFT_GAP BOX_RIGHT_GAP <<<"$gaps"
    e2e_log "the box's text keeps $BOX_LEFT_GAP px on the left, $BOX_RIGHT_GAP px on the right"
    [ "$BOX_LEFT_GAP" -ge 4 ] && [ "$BOX_RIGHT_GAP" -ge 4 ] && [ "$BOX_RIGHT_GAP" -ge $((BOX_LEFT_GAP + 2)) ] ||
        e2e_fail "the box's text runs to its edge: $BOX_LEFT_GAP px left, $BOX_RIGHT_GAP px right (see $1)"
}

# wine_box_text_is TEXT: Wine traced a box whose text is TEXT. The msgbox trace channel writes
# the text as L"..." with \XXXX escapes for non-ASCII characters, cut after some 80 characters.
# The client hands the box its text in lines, each closed by a no-break space: read back as blanks.
wine_box_text_is() {
    python3 - "$1" "$CLIENT_DIR/stdout.log" <<'PY'
import re, sys
want = "".join(c if ord(c) < 128 else "\\%04x" % ord(c) for c in sys.argv[1])
for shown, cut in re.findall(r'MSGBOX_OnInit L"(.*?)"(\.\.\.)?$', open(sys.argv[2], errors="replace").read(), re.M):
    shown = shown.replace("\\00a0\\n", " ")
    if shown.endswith("\\00a0"):
        shown = shown[:-5]
    if cut:
        shown = re.sub(r"\\[0-9a-f]{0,3}$|\\00a0\\?$", "", shown)  # the trace's cut may split an escape
    if shown == want or (cut and len(shown) >= 40 and want.startswith(shown)):
        sys.exit(0)
sys.exit(1)
PY
}

# client.bin: one 68-byte record; the length bytes of the scrambled login (offset 1) and password
# (offset 32), two hexadecimal digits a character, and the check box as a 32-bit value (offset 64).
bin_byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
bin_int32() { od -An -td4 -j "$2" -N4 "$1" | tr -d ' '; }
expect_client_bin() {  # expect_client_bin DIR LOGIN_LENGTH PASSWORD_LENGTH SAVE_PASSWORD (plain lengths)
    local file="$1/client.bin"
    set -- "$1" $(($2 * 2)) $(($3 * 2)) "$4"
    [ -f "$file" ] || e2e_fail "no client.bin"
    [ "$(stat -c %s "$file")" = 68 ] || e2e_fail "client.bin is $(stat -c %s "$file") bytes, not 68"
    [ "$(bin_byte "$file" 1)" = "$2" ] || e2e_fail "client.bin login length $(bin_byte "$file" 1), expected $2"
    [ "$(bin_byte "$file" 32)" = "$3" ] || e2e_fail "client.bin password length $(bin_byte "$file" 32), expected $3"
    [ "$(bin_int32 "$file" 64)" = "$4" ] || e2e_fail "client.bin check box $(bin_int32 "$file" 64), expected $4"
    if grep -q -a "$DEMO_LOGIN" "$file"; then e2e_fail "client.bin holds the login unscrambled"; fi
}

# The texts of the boxes (UTF-8 here; the program holds them as Windows-1251).
WRONG_DIGEST_TEXT="не правильный MD5. Логин или пароль указан в неправильном регистре!"
NO_SERVER_TEXT="Порт 443 недоступен!!! Если вы с работы то скорее всего порты закрыл систеный администратор если нет проверьте настройки файрвола..."

# The requests a login sends, as the server logs them: the challenge exchange, then the five
# requests of an accepted login.
LOGIN_EVENTS=("request 1,1" "request 1,2" "digest ok $DEMO_LOGIN" "login ok $DEMO_LOGIN"
              "request 5,3" "request 5,5" "request 5,7" "request 2,3" "request 5,11")
