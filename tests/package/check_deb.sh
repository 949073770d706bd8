#!/usr/bin/env bash
# check_deb.sh BUILD VERSION CET_MARKED EPOCH: checks the Debian package that `cpack -G DEB` wrote
# into BUILD/deb (the package.deb.build test): its control fields, that it holds what
# `cmake --install` puts in place, the desktop entry and its icons, the hardening of its programs,
# its software-centre entry with the screenshot the packaged client's login run took
# (e2e.login.linux.deb), and lintian. CET_MARKED (ON/OFF, probed by cmake/Hardening.cmake) says
# whether this toolchain can mark an executable for control-flow protection at all. EPOCH is the
# commit's time the build was configured with, which every member of the package carries. Registered
# as package.deb by tests/CMakeLists.txt.
set -euo pipefail
usage="usage: check_deb.sh BUILD VERSION CET_MARKED EPOCH"
build=${1:?$usage}
version=${2:?$usage}
cet_marked=${3:?$usage}
epoch=${4:?$usage}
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
# What makes a rebuild give the same bytes: every member dated EPOCH, folders 0755.
want=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
listing=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc)
others=$(awk -v want="$want" '$4 " " $5 != want' <<<"$listing" | head -n 3)
check "every member of the package is dated $want UTC, the commit's time${others:+ (not: $others)}" eval '[ -n "$listing" ] && [ -z "$others" ]'
loose=$(awk '$1 ~ /^d/ && $1 != "drwxr-xr-x"' <<<"$listing" | head -n 3)
check "every folder of the package is 0755${loose:+ (not: $loose)}" eval '[ -z "$loose" ]'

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

# Hardening: hardening-check on every ELF file of the package. It finds the stack clash probes only
# in a loop it knows, and a binary whose frames are all small has none: so the flags themselves are
# read from the build's program, which records each compilation unit's options, and the packaged
# copy must be that program stripped (the same code).
echo "---- hardening-check"
elves=()
while IFS= read -r -d '' f; do
    if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then elves+=("$f"); fi
done < <(find "$temp/root" -type f -print0)
program="$temp/root/usr/libexec/kestrava/kestrava"
check "the client's program is an ELF file of the package (${#elves[@]} found)" eval '[ -f "$program" ] && printf "%s\n" "${elves[@]}" | grep -qx "$program"'
waive=()
if [ "$cet_marked" != ON ]; then
    # The C library's start files here carry no IBT/SHSTK note, so the linker can mark no program.
    waive=(--nocfprotection)
    echo "note: this toolchain marks no executable IBT/SHSTK (the C library's start files lack the note):"
    echo "      the control-flow marking is not required of the linked program; its objects are checked below"
fi
for elf in "${elves[@]}"; do
    check "hardening-check finds nothing missing in ${elf#"$temp/root"}" hardening-check "${waive[@]}" "$elf"
done
producers=$(readelf --debug-dump=info "$build/kestrava" 2>/dev/null | sed -n 's/.*DW_AT_producer.*: //p' | sort -u)
check "the build's kestrava records how its code was compiled" eval '[ -n "$producers" ]'
for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection -O2; do
    without=$(grep -v -c -- " $flag" <<<"$producers" || true)
    check "every compilation unit of kestrava has $flag ($without distinct option lines without it)" eval '[ "$without" = 0 ]'
done
text() { objcopy -O binary --only-section=.text "$1" "$2"; }
text "$build/kestrava" "$temp/text.build" && text "$program" "$temp/text.packaged"
check "the packaged program is the build's kestrava, stripped" cmp -s "$temp/text.build" "$temp/text.packaged"

# The software-centre entry: valid on its own and against the desktop entry and icons it names, and
# what it says of this release and its screenshot.
echo "---- appstreamcli"
metainfo="$temp/root/usr/share/metainfo/kestrava.metainfo.xml"
check "appstreamcli validate passes" appstreamcli validate --no-net --pedantic "$metainfo"
# Against the package's tree it also names one warning that is a choice: the file is named for the
# program, as the launcher and the desktop entry are, while the component's id is a reverse domain.
tree=$(appstreamcli validate-tree --no-net --pedantic "$temp/root" 2>&1 || true)
echo "$tree"
check "appstreamcli validate-tree read the entry" grep -q 'kestrava.metainfo.xml' <<<"$tree"
left=$(grep -E '^ *[EW]: ' <<<"$tree" | grep -v ': metainfo-filename-cid-mismatch$' || true)
check "appstreamcli validate-tree reports no error or warning beyond the one left on purpose${left:+: $left}" eval '[ -z "$left" ]'
xpath() { python3 -c 'import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); print("\n".join((e.text or "").strip() if sys.argv[3] == "." else e.get(sys.argv[3], "") for e in r.findall(sys.argv[2])))' "$metainfo" "$1" "${2:-.}"; }
for tag in id name summary description/p content_rating; do
    check "the entry has a $tag" eval '[ -n "$(xpath "$tag" type)$(xpath "$tag")" ]'
done
check "the entry launches kestrava.desktop" eval '[ "$(xpath launchable)" = kestrava.desktop ] && [ -f "$temp/root/usr/share/applications/kestrava.desktop" ]'
check "the entry's content rating is OARS 1.1" eval '[ "$(xpath content_rating type)" = oars-1.1 ]'
check "the entry's release is $version" eval '[ "$(xpath releases/release version)" = "$version" ]'
url=$(xpath screenshots/screenshot/image)
shot="$build/artifacts/linux_deb_in_game.png"
published="$build/screenshots/$(basename "$url")"
if [ -f "$shot" ] && [ "$shot" -nt "$deb" ]; then
    mkdir -p "$build/screenshots" && cp "$shot" "$published"
    size="$(xpath screenshots/screenshot/image width)x$(xpath screenshots/screenshot/image height)"
    check "the screenshot ($published, for $url) is the ${size} the entry says" eval '[ "$(identify -format "%wx%h" "$published")" = "$size" ]'
    # The galaxy map, not an empty window: many colours.
    colours=$(identify -format '%k' "$published")
    check "the screenshot shows the drawn game ($colours colours)" eval '[ "$colours" -gt 1000 ]'
else
    fail "no screenshot of this package's client: $shot is missing or older than the package (e2e.login.linux.deb takes it)"
fi

# Left on purpose, each for its reason:
#   package-section-games-but-contains-no-game: the launcher stays in bin/, where `cmake --install
#     --prefix ~/.local` puts it on the player's PATH; a Debian archive would want /usr/games.
#   binary-has-unneeded-section: information only.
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
