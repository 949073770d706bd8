#!/usr/bin/env bash
# check_installer.sh: the Windows installer as a player runs it, under Wine. A silent install (/S)
# puts the zip's program, res\ and README.txt, the settings, a Start-menu shortcut and an entry
# under installed programs in place for this user only; the program, started as its shortcut
# says, logs in and keeps its files in the install folder; the silent uninstall that the entry
# names leaves nothing but those files. A second round installs over the player's files, twice,
# and keeps the player's edit of kestrava.ini through the installs and the uninstall. Run by hand,
# its last page shows the game's own side picture.
# Registered as package.win32.installer by tests/CMakeLists.txt, with the scenarios' environment.
KESTRAVA_CLIENT=wine
KESTRAVA_PACKAGE=installer
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../e2e/lib/lib_server.sh"
source "$here/../e2e/lib/login_steps.sh"

installer="$KESTRAVA_BUILD/Kestrava-win32-setup.exe"
zip_stage="$KESTRAVA_BUILD/package-win32"
[ -f "$installer" ] || e2e_fail "no $installer"
grep -qx "$(cd "$KESTRAVA_BUILD" && sha256sum Kestrava-win32-setup.exe)" "$KESTRAVA_BUILD/SHA256SUMS" ||
    e2e_fail "SHA256SUMS does not name Kestrava-win32-setup.exe with its digest"

# The installer asks for no more rights than its user has: its manifest runs it asInvoker.
level=$(python3 - "$installer" "$here" <<'PY'
import sys, xml.etree.ElementTree as ET
sys.path.insert(0, sys.argv[2])
from check_win32 import Pe, RT_MANIFEST
manifest = Pe(open(sys.argv[1], "rb").read()).resources().get((RT_MANIFEST, 1))
levels = [e.get("level") for e in ET.fromstring(manifest).iter() if e.tag.endswith("requestedExecutionLevel")] if manifest else []
print(" ".join(levels) or "none")
PY
)
[ "$level" = asInvoker ] || e2e_fail "the installer's manifest asks for execution level '$level', not asInvoker"

drive=$(readlink -f "$WINEPREFIX/drive_c")
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrava'
win() { wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
unix() { readlink -m "$(winepath -u "$1" 2>/dev/null | tr -d '\r')"; }
reg_value() {  # reg_value KEY NAME: the value's data, or nothing
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 \{4\}REG_[A-Z_]* \{4\}//p"
}
# Every file of the prefix's drive but Wine's own and the temporary folders, with its digest.
snapshot() {
    (cd "$drive" && find . -type f ! -path './windows/*' ! -ipath '*/temp/*' -print0 | sort -z |
        xargs -0 -r sha256sum) >"$1"
}
wait_wine() { timeout 120 wineserver -w || e2e_fail "Wine's programs did not end"; }

e2e_start_xvfb
e2e_start_server
snapshot "$E2E_TEMP/before"

local_programs="$(win '%LOCALAPPDATA%')\\Programs\\Kestrava"
start_menu="$(win '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs"
install_dir=$(unix "$local_programs")
shortcut="$(unix "$start_menu")/Kestrava.lnk"
[ -n "$install_dir" ] && [ -d "$(dirname "$shortcut")" ] || e2e_fail "Wine names no per-user folders ($local_programs, $start_menu)"

silent_install() {
    e2e_log "silent install: $1"
    timeout 300 wine "$installer" /S >"$E2E_TEMP/install.log" 2>&1 || e2e_fail "the installer ended with $? ($(cat "$E2E_TEMP/install.log"))"
    wait_wine
}

# The entry under installed programs names the uninstaller; it removes itself from a copy, so the
# wait is for Wine's last program.
silent_uninstall() {
    local command program
    command=$(reg_value "$KEY" QuietUninstallString)
    e2e_log "silent uninstall: $command"
    [[ "$command" == '"'*'" /S' ]] || e2e_fail "the quiet uninstall command is '$command'"
    program=${command#\"}
    program=${program%\" /S}
    timeout 120 wine "$program" /S >"$E2E_TEMP/uninstall.log" 2>&1 || e2e_fail "the uninstaller ended with $?"
    wait_wine
    ! wine reg query "$KEY" >/dev/null 2>&1 || e2e_fail "the installed-programs entry is still there"
    [ ! -e "$shortcut" ] || e2e_fail "the Start-menu shortcut is still there"
}

# The names of the drive's files now that the first snapshot did not have.
changes() {
    snapshot "$E2E_TEMP/now"
    { diff <(sed 's/^[0-9a-f]*  //' "$E2E_TEMP/before") <(sed 's/^[0-9a-f]*  //' "$E2E_TEMP/now") || true; } |
        sed -n 's/^> \.\///p' | sort
}

check_installed() {
    local added
    [ -f "$install_dir/Kestrava.exe" ] || e2e_fail "nothing installed in $install_dir"
    cmp -s "$install_dir/Kestrava.exe" "$zip_stage/Kestrava.exe" || e2e_fail "the installed Kestrava.exe is not the zip's"
    cmp -s "$install_dir/README.txt" "$zip_stage/README.txt" || e2e_fail "the installed README.txt is not the zip's"
    diff -r "$install_dir/res" "$zip_stage/res" >/dev/null || e2e_fail "the installed res\\ is not the zip's"
    [ -f "$install_dir/kestrava.ini" ] || e2e_fail "no kestrava.ini installed"
    [ -f "$install_dir/Uninstall.exe" ] || e2e_fail "no uninstaller"
    # For this user only: nothing of it in the machine's programs, Start menu or registry.
    added=$(changes)
    local prefix_dir=${install_dir#"$drive/"}
    local outside
    outside=$(grep -v -F "$prefix_dir/" <<<"$added" | grep -v -x -F "${shortcut#"$drive/"}" || true)
    [ -z "$outside" ] || e2e_fail "the install wrote outside its folder and the user's Start menu: $outside"
    ! wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrava' >/dev/null 2>&1 ||
        e2e_fail "an entry for all users"
    for name in DisplayName DisplayVersion Publisher DisplayIcon UninstallString InstallLocation; do
        e2e_log "  $name: $(reg_value "$KEY" "$name")"
    done
    [ "$(reg_value "$KEY" DisplayName)" = Kestrava ] || e2e_fail "the entry's name"
    [ "$(reg_value "$KEY" DisplayVersion)" = "$KESTRAVA_VERSION" ] || e2e_fail "the entry's version is not $KESTRAVA_VERSION"
    [ "$(reg_value "$KEY" Publisher)" = "Kestrava developers" ] || e2e_fail "the entry's publisher"
    [ "$(reg_value "$KEY" InstallLocation)" = "$local_programs" ] || e2e_fail "the entry's folder is not $local_programs"
    [ "$(reg_value "$KEY" DisplayIcon)" = "$local_programs\\Kestrava.exe,0" ] || e2e_fail "the entry's icon"
    [ "$(reg_value "$KEY" UninstallString)" = "\"$local_programs\\Uninstall.exe\"" ] || e2e_fail "the entry's uninstaller"
    # The shortcut: the installed program, started in its folder, with the program's icon.
    [ -f "$shortcut" ] || e2e_fail "no Start-menu shortcut at $shortcut"
    python3 "$here/shell_link.py" "$shortcut" >"$E2E_TEMP/link" || e2e_fail "the shortcut does not read"
    link() { sed -n "s/^$1=//p" "$E2E_TEMP/link"; }
    [ "$(link target)" = "$local_programs\\Kestrava.exe" ] || e2e_fail "the shortcut starts '$(link target)'"
    [ "$(link workdir)" = "$local_programs" ] || e2e_fail "the shortcut starts in '$(link workdir)'"
    [ "$(link icon)" = "$local_programs\\Kestrava.exe" ] && [ "$(link icon_index)" = 0 ] ||
        e2e_fail "the shortcut's icon is '$(link icon)',$(link icon_index), not the program's MAINICON"
}

# The program as its shortcut starts it: its target in its working folder.
e2e_start_wine() {
    local workdir
    workdir=$(unix "$(sed -n 's/^workdir=//p' "$E2E_TEMP/link")")
    [ "$workdir" = "$1" ] || e2e_fail "the shortcut's folder $workdir is not $1"
    (cd "$workdir" && exec wine "$(sed -n 's/^target=//p' "$E2E_TEMP/link")") >"$E2E_TEMP/stdout.log" 2>&1 &
    PROGRAM_PID=$!
    E2E_PIDS+=("$PROGRAM_PID")
}

# ---- the first round: install, play, uninstall with the settings as shipped
silent_install "first install"
check_installed
installed=$(changes)

e2e_log "start through the shortcut; log in and download the map"
client_start "$install_dir"
e2e_server_mark
form_settled login
e2e_type "$DEMO_LOGIN"
type_into "$PASSWORD_FIELD" "$DEMO_PASSWORD"
click_at "$SAVE_BOX"
shot_until login_typed "the check box does not turn on" save_box_on
click_at "$CONNECT"
e2e_wait_event "^map $DEMO_LOGIN " 60 >/dev/null
e2e_wait_file "$install_dir/usermap.bin" 60 || e2e_fail "usermap.bin was not written in the install folder"
shot_until in_game "the waiting box stays after the download" eval '! overlay_shown'
client_close
wait_wine
expect_client_bin "$install_dir" "${#DEMO_LOGIN}" "${#DEMO_PASSWORD}" -1
[ -s "$install_dir/kestrava.log" ] || e2e_fail "no kestrava.log in the install folder"

played=$(changes)
players=$(comm -13 <(echo "$installed") <(echo "$played"))
e2e_log "the player's files: $(tr '\n' ' ' <<<"$players")"
silent_uninstall
left=$(changes)
[ "$left" = "$players" ] || e2e_fail "after the uninstall the drive differs by:
$(diff <(echo "$players") <(echo "$left"))"
sha256sum "$install_dir/client.bin" "$install_dir/usermap.bin" >"$E2E_TEMP/players.sums"

# ---- the second round: over the player's files; the player's settings survive everything
silent_install "again, over the player's files"
check_installed
sha256sum -c --quiet "$E2E_TEMP/players.sums" || e2e_fail "the install changed the player's files"
printf '# the player was here\r\n' >>"$install_dir/kestrava.ini"
cp "$install_dir/kestrava.ini" "$E2E_TEMP/edited.ini"
silent_install "once more, over the player's edit of kestrava.ini"
cmp -s "$install_dir/kestrava.ini" "$E2E_TEMP/edited.ini" || e2e_fail "the install replaced the player's kestrava.ini"
silent_uninstall
left=$(changes)
ini=${install_dir#"$drive/"}/kestrava.ini
expected=$(printf '%s\n%s\n' "$players" "$ini" | sort)
[ "$left" = "$expected" ] || e2e_fail "after the second uninstall the drive differs by:
$(diff <(echo "$expected") <(echo "$left"))"
cmp -s "$install_dir/kestrava.ini" "$E2E_TEMP/edited.ini" || e2e_fail "the uninstall changed the player's kestrava.ini"
sha256sum -c --quiet "$E2E_TEMP/players.sums" || e2e_fail "the uninstall changed the player's files"

# ---- the pages a player clicks through: the last one shows the game's side picture
e2e_log "the installer run by hand: Install on its first page, then its last page"
wine "$installer" >"$E2E_TEMP/install-pages.log" 2>&1 &
# The caption ends in a blank.
setup=$(e2e_poll_window "Kestrava Setup *" 60)
[ -n "$setup" ] || e2e_fail "no window 'Kestrava Setup'"
eval "$(xdotool getwindowgeometry --shell "$setup")"
# The first page is up once its button row is painted: light button faces left of Cancel.
first_page() {
    e2e_shoot "$E2E_TEMP/installer_first_page.png"
    [ "$(e2e_count_where "$E2E_TEMP/installer_first_page.png" "60x18+$((X + WIDTH - 166))+$((Y + HEIGHT - 30))" \
        'r>0.7 && g>0.7 && b>0.7')" -gt 300 ]
}
for _ in $(seq 100); do first_page && break; sleep 0.1; done
first_page || { cp "$E2E_TEMP/installer_first_page.png" "$ARTIFACTS/"; e2e_fail "the installer's first page was not drawn (see $ARTIFACTS/installer_first_page.png)"; }
# Install sits where Next and Finish sit: left of Cancel at the bottom right.
xdotool mousemove --sync $((X + WIDTH - 136)) $((Y + HEIGHT - 21)) click 1
# The side picture fills the page's left part, 164 pixels wide above the button row: amber
# lettering on dark space, and none of the installer tool's stock blue.
side="164x280+$X+$((Y + 5))"
amber_name='r>0.6 && g>0.35 && g<0.85 && b<0.35'
stock_blue='b>0.35 && r<0.12 && g<0.12'
last_page() {
    e2e_shoot "$ARTIFACTS/installer_last_page.png"
    [ "$(e2e_count_where "$ARTIFACTS/installer_last_page.png" "$side" "$amber_name")" -gt 150 ]
}
for _ in $(seq 120); do last_page && break; sleep 0.5; done
last_page || e2e_fail "the last page shows no amber name in its side picture (see $ARTIFACTS/installer_last_page.png)"
blue=$(e2e_count_where "$ARTIFACTS/installer_last_page.png" "$side" "$stock_blue")
e2e_log "the last page's side picture: $blue pixels of the stock blue"
[ "$blue" -lt 400 ] || e2e_fail "the last page shows the installer tool's stock picture (see $ARTIFACTS/installer_last_page.png)"
wineserver -k 2>/dev/null || true
e2e_log "PASS"
