# Scenario: files beside the program that someone else planted. Links at the names of the three
# temporary files, a log already at its size limit beside a folder where its older copy would go,
# and a server whose map holds more entries than there are star numbers: the client writes only
# its own files, keeps 65,535 stars and says what it dropped, and its log stays under its bound
# with one line about the rotation it could not make. Then a link at the log's own name: the
# client runs and stops as ever, and the link's target gets none of its lines.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"

LOG_LIMIT=$((1 << 20))
STARS=65535
REPEATS=3

e2e_start_xvfb
mkdir -p "$GATE_DIR"
echo "$REPEATS" >"$GATE_DIR/repeat_map"
e2e_release_map  # the gate only repeats the map's chunks here, it holds nothing back
E2E_STARS=$STARS e2e_start_server --gate
dir=$(e2e_workdir)
log="$dir/kestrava.log"
victims="$E2E_TEMP/victims"
mkdir -p "$victims"

# plant_temporary_links: usermap.bin.tmp and client.bin.tmp link to files of someone else's,
# alliances.bin.tmp to a file that does not exist yet.
plant_temporary_links() {
    local name
    for name in usermap.bin client.bin; do
        printf 'not the game'"'"'s %s\n' "$name" >"$victims/$name"
        ln -sfn "$victims/$name" "$dir/$name.tmp"
    done
    rm -f "$victims/made_by_the_client"
    ln -sfn "$victims/made_by_the_client" "$dir/alliances.bin.tmp"
}

# expect_own_files_only: the link targets are as they were, the links are gone, the files are the game's.
expect_own_files_only() {
    local name
    for name in usermap.bin client.bin; do
        [ "$(cat "$victims/$name")" = "not the game's $name" ] || e2e_fail "the save wrote through the link $name.tmp"
    done
    [ ! -e "$victims/made_by_the_client" ] || e2e_fail "the save made the dangling link's target"
    for name in usermap.bin client.bin alliances.bin; do
        if [ "$KESTRAVA_CLIENT" = wine ]; then
            # Wine shows a Unix link as the file it points to, and deleting it deletes that file: the
            # client leaves the link alone and saves in place.
            [ -L "$dir/$name.tmp" ] || e2e_fail "the link $name.tmp is gone: Wine would have deleted its target"
        elif [ -e "$dir/$name.tmp" ] || [ -L "$dir/$name.tmp" ]; then
            e2e_fail "$name.tmp is still there"
        fi
        [ -f "$dir/$name" ] && [ ! -L "$dir/$name" ] || e2e_fail "$name is not a plain file of the client's"
    done
}

e2e_log "planted: links at the temporary files, a full log, a folder where its older copy goes"
plant_temporary_links
python3 - "$log" "$LOG_LIMIT" <<'PY'
import sys
path, limit = sys.argv[1], int(sys.argv[2])
line = b"2026-01-01 00:00:00.000 an earlier run's line\n"
with open(path, "wb") as f:
    f.write(line * ((limit - 100) // len(line)))
PY
mkdir -p "$log.1/kept"

e2e_log "log in: the map of $((STARS * REPEATS)) entries is downloaded, then the client closes"
client_start "$dir"
log_in_with_map files
client_close
expect_own_files_only
map_bytes=$(stat -c %s "$dir/usermap.bin")
[ "$map_bytes" = $((STARS * 220)) ] || e2e_fail "usermap.bin holds $((map_bytes / 220)) stars, not $STARS"
cp "$log" "$ARTIFACTS/${KESTRAVA_CLIENT}_files_kestrava.log"
# A repeated chunk joins the end of its last entry to its own start, so the count is near, not exactly,
# what the repeats add.
dropped=$(sed -n 's/.*map: more than 65535 stars; the first 65535 kept, \([0-9]*\) entries after them dropped.*/\1/p' "$log")
[ -n "$dropped" ] && [ "$dropped" -gt $((STARS * (REPEATS - 1) - 100)) ] ||
    { tail -20 "$log" >&2; e2e_fail "the log does not say what the map's cap dropped"; }

e2e_log "the log: started again once, under its limit, the folder left alone"
log_bytes=$(stat -c %s "$log")
[ "$log_bytes" -le "$LOG_LIMIT" ] || e2e_fail "kestrava.log has $log_bytes bytes, past its limit of $LOG_LIMIT"
[ "$(grep -c -F 'log: cannot rename' "$log")" = 1 ] || { head -5 "$log" >&2; e2e_fail "kestrava.log does not say once that it could not rename"; }
head -n 1 "$log" | grep -q -F 'log: cannot rename' || e2e_fail "the line about the rotation does not start the file"
for event in "client stopped, exit code 0" "login accepted"; do
    grep -q -F -- "$event" "$log" || e2e_fail "kestrava.log does not say '$event'"
done
[ -d "$log.1/kept" ] || e2e_fail "the folder at kestrava.log.1 was touched"

e2e_log "a link at the log's own name: not followed"
rm -rf "$log" "$log.1"
printf "someone else's log\n" >"$victims/log"
ln -s "$victims/log" "$log"
plant_temporary_links
client_start "$dir"
form_settled files_log_link
client_close
[ "$(cat "$victims/log")" = "someone else's log" ] || e2e_fail "the client's lines went to the log link's target"
[ -L "$log" ] || e2e_fail "the link at kestrava.log was replaced"
expect_own_files_only
e2e_log "PASS"
