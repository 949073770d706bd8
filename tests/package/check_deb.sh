#!/usr/bin/env bash
# check_deb.sh BUILD: checks the Debian package that `cpack -G DEB` wrote into BUILD/deb (the
# package.deb.build test): its control fields, that it holds what `cmake --install` puts in place,
# the desktop entry and its icons, and lintian. Registered as package.deb by tests/CMakeLists.txt;
# the login scenario runs the unpacked package (e2e.login.linux.deb).
set -euo pipefail
build=${1:?usage: check_deb.sh BUILD}
failures=0
ok() { echo "ok   $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then ok "$what"; else fail "$what"; fi; }

debs=("$build"/deb/kestrava_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL expected one package in $build/deb, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}
temp=$(mktemp -d /tmp/kestrava-deb-check.XXXXXX)
trap 'rm -rf "$temp"' EXIT

echo "---- dpkg-deb -I $(basename "$deb")"
dpkg-deb -I "$deb" | tee "$temp/info"
echo "----"
field() { dpkg-deb -f "$deb" "$1"; }
check "the package is kestrava, section games" eval '[ "$(field Package)" = kestrava ] && [ "$(field Section)" = games ]'
depends=$(field Depends)
for need in fonts-liberation libgl1 libsdl2-2.0-0 libfreetype6 libc6; do
    check "Depends names $need" eval 'grep -Eq "(^|, )$need( |,|$)" <<<"$depends"'
done

dpkg-deb -x "$deb" "$temp/root"
DESTDIR="$temp/installed" cmake --install "$build" --prefix /usr >"$temp/install.log" 2>&1 ||
    { cat "$temp/install.log"; echo "FAIL cmake --install"; exit 1; }
(cd "$temp/root" && find . ! -type d | sort) >"$temp/packaged"
(cd "$temp/installed" && find . ! -type d | sort) >"$temp/install-list"
check "the package holds what cmake --install puts in place" diff "$temp/install-list" "$temp/packaged"

desktop="$temp/root/usr/share/applications/kestrava.desktop"
check "desktop-file-validate passes" desktop-file-validate "$desktop"
check "the menu entry is a game" grep -Eq '^Categories=(.*;)?Game;' "$desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
check "the menu entry starts the launcher (Exec=$exec_line)" eval '[ -x "$temp/root/usr/bin/${exec_line%% *}" ]'
icon=$(sed -n 's/^Icon=//p' "$desktop")
# The largest and smallest icons against the program icon's 32-pixel image: the same drawing.
for size in 32 48 64 128 256; do
    png="$temp/root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    check "icon $icon at ${size}x${size}" eval '[ "$(identify -format "%wx%h" "$png" 2>/dev/null)" = "${size}x${size}" ]'
done
ico="$build/res/kestrava.ico"
differ=$(compare -metric AE "ico:$ico[0]" "$temp/root/usr/share/icons/hicolor/32x32/apps/$icon.png" null: 2>&1 || true)
check "the 32-pixel icon is MAINICON's 32-pixel picture ($differ pixels differ)" eval '[ "$differ" = 0 ]'

# Left on purpose, each for its reason:
#   package-section-games-but-contains-no-game: the launcher stays in bin/, where `cmake --install
#     --prefix ~/.local` puts it on the player's PATH; a Debian archive would want /usr/games.
#   hardening-no-bindnow, hardening-no-fortify-functions, binary-has-unneeded-section: information
#     only; the package is built with the project's own flags, not dpkg-buildflags.
allowed='^(E|W): kestrava: package-section-games-but-contains-no-game$'
# --fail-on none: a non-zero exit code then means that lintian could not check the package.
status=0
lintian --fail-on none --tag-display-limit 0 "$deb" >"$temp/lintian" 2>&1 || status=$?
echo "---- lintian"
grep -v '^running with root privileges' "$temp/lintian" || true
echo "----"
check "lintian checked the package (exit code $status)" eval '[ "$status" = 0 ]'
left=$(grep -E '^(E|W): ' "$temp/lintian" | grep -Ev "$allowed" || true)
check "lintian reports no error or warning beyond the one left on purpose${left:+: $left}" eval '[ -z "$left" ]'

[ "$failures" = 0 ] || { echo "check_deb: $failures check(s) failed"; exit 1; }
echo "check_deb: $(basename "$deb"), $(stat -c %s "$deb") bytes"
