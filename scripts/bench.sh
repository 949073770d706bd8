#!/usr/bin/env bash
# Builds and runs every benchmark of bench/ and the end-to-end figures (bench/client_figures.sh:
# the real kestrava and kestrava-server under Xvfb in a private network namespace; and
# bench/server_figures.sh: kestrava-server under attack; bench/client_attacks.sh: the client under a
# hostile peer), then prints one table: each figure,
# measured in this run, beside its goal. Slow (a minute or two); not part of
# scripts/test.sh. Each program's own output is kept in build/main/bench/logs/.
# Exit code: 0 when every measurement ran, whatever the goals say; 1 when one could not be taken.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/main
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
logs="$build/bench/logs"
rm -rf "$logs"
mkdir -p "$logs"

status=0
run() {  # run NAME COMMAND...: its output in $logs/NAME.log
    local name=$1
    shift
    echo "bench.sh: $name" >&2
    if ! "$@" >"$logs/$name.log" 2>"$logs/$name.err"; then
        echo "bench.sh: $name failed, see $logs/$name.log and $name.err" >&2
        status=1
    fi
}
run socket_reader "$build/bench/bench_socket_reader"
run map_download "$build/bench/bench_map_download"
if [ -x "$build/bench/bench_map_frame" ]; then run map_frame "$build/bench/bench_map_frame"; fi
run search_reply "$build/bench/bench_search_reply"
run own_links "$build/bench/bench_own_links"
run fleet_overlay "$build/bench/bench_fleet_overlay"
run idle_map "$build/bench/bench_idle_map"
run idle_map_single env LP_NUM_THREADS=0 "$build/bench/bench_idle_map"
run client_figures env KESTRAVA_BUILD="$(pwd)/$build" bash bench/client_figures.sh
run server_figures env KESTRAVA_BUILD="$(pwd)/$build" bash bench/server_figures.sh
run client_attacks env KESTRAVA_BUILD="$(pwd)/$build" bash bench/client_attacks.sh

rows="$logs/rows.txt"
: >"$rows"
# row MEASURE VALUE OP GOAL [NOTE]: one line of the table; OP is <= or >=, an empty VALUE is "missing".
row() { printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "${5:-}" >>"$rows"; }
pick() { sed -n "$1" "$logs/$2.log" | head -n 1; }  # pick SED-SCRIPT LOG: the first match

row "socket reader / bare recv loop (throughput)" "$(pick 's/^reader \/ bare recv *\([0-9.]*\).*/\1/p' socket_reader)" ">=" 0.5
row "socket reader / one-byte reader (throughput)" "$(pick 's/^reader \/ one-byte reader *\([0-9.]*\).*/\1/p' socket_reader)" ">=" 100
row "map download (inflate+parse) / inflate alone" "$(pick 's/^AppendMapChunk + ParseMap, no cache write:.*ratio to inflate \([0-9.]*\)/\1/p' map_download)" "<=" 1.5
row "  the same with usermap.bin written / inflate" "$(pick 's/^the same with usermap.bin written:.*ratio to inflate \([0-9.]*\)/\1/p' map_download)" "" "" "file-system time, shown apart"
row "SaveStarCache / one fwrite" "$(pick 's/^SaveStarCache .*: ratio \([0-9.]*\)/\1/p' map_download)" "<=" 1.2
row "LoadStarCache / one fread" "$(pick 's/^LoadStarCache .*: ratio \([0-9.]*\)/\1/p' map_download)" "<=" 1.2

reply_line=$(pick '/^ApplySearchReply: /p' search_reply)
row "paid search reply, 30,000 numbers: MapLock held (ms)" "$(echo "$reply_line" | sed -n 's/.*held at most \([0-9.]*\) ms.*/\1/p')" "<=" 10 \
    "ratio $(echo "$reply_line" | sed -n 's/.*ratio \([0-9.]*\)$/\1/p') to one pass over the 65,535-star table"
links_line=$(pick '/^LinkOwnPlanets: /p' own_links)
row "own-planet links, 65,535 stars and 8,191 planets on one number: MapLock held (ms)" \
    "$(echo "$links_line" | sed -n 's/^LinkOwnPlanets: \([0-9.]*\) ms.*/\1/p')" "<=" 10 \
    "ratio $(echo "$links_line" | sed -n 's/.*ratio \([0-9.]*\)$/\1/p') to one pass over the table"
overlay_line=$(pick '/^overlay: /p' fleet_overlay)
row "fleet overlay, 20,000 fleets (50 in view) / the 50 alone" "$(echo "$overlay_line" | sed -n 's/.*ratio \([0-9.]*\)$/\1/p')" "<=" 1.2 \
    "$(echo "$overlay_line" | sed -n 's/.*in view \([0-9.]*\) ms.*alone \([0-9.]*\) ms.*/\1 ms vs \2 ms/p'); $(pick 's/^  the 20000 fleets without the cull: \(.*\)/\1 unculled/p' fleet_overlay)"

if [ -f "$logs/map_frame.log" ]; then
    # "(a) whole galaxy: ..." heads the lines "  immediate: DrawMapView X ms   bare loop Y ms   ratio R".
    awk '/^\([ab]\) / { view = substr($1, 2, 1) }
         /DrawMapView .* ratio / {
             mode = $0; sub(/^ */, "", mode); sub(/:.*/, "", mode)
             for (i = 1; i <= NF; ++i) { if ($i == "DrawMapView") frame = $(i + 1); if ($i == "ratio") ratio = $(i + 1) }
             # (b) is a hundred stars: the frame must cost little more than drawing them.
             printf "map frame (%s) %s / bare GL loop\t%s\t<=\t%s\t\n", view, mode, ratio, (view == "b" ? "1.1" : "1.2")
             if (view == "a") printf "map frame (a) %s / 30 ms frame period\t%.3f\t<=\t1\t%s ms\n", mode, frame / 30, frame
         }
         / (pick|hover search): / {
             what = $0; sub(/^ *\([ab]\) /, "", what); sub(/:.*/, "", what)
             for (i = 1; i <= NF; ++i) if ($i == "%") share = $(i - 1)
             printf "%s at 65,535 stars (%s) / 30 ms period (%%)\t%s\t<=\t2\t\n", what, view, share
         }' "$logs/map_frame.log" >>"$rows"
else
    row "map frame / bare GL loop" "" "" "" "not measured: bench/bench_map_frame.cpp is not in this tree yet (goal <= 1.2)"
fi

# "idle map, texture objects: frame F ms CPU   bare loop B ms CPU   ratio R   share of a core S %"
for log in idle_map idle_map_single; do
    threads=$([ "$log" = idle_map ] && echo "llvmpipe threads" || echo "LP_NUM_THREADS=0")
    awk -v threads="$threads" '/^idle map, / {
            mode = $0; sub(/^idle map, /, "", mode); sub(/:.*/, "", mode)
            for (i = 1; i <= NF; ++i) { if ($i == "ratio") ratio = $(i + 1); if ($i == "core") share = $(i + 1) }
            if (mode == "texture objects") printf "idle map frame CPU / bare loop (%s)\t%s\t<=\t1.1\t%s %% of a core at 30 ms, pictures bound, text from the glyph texture\n", threads, ratio, share
            else if (mode == "text from glyph lists") printf "  text from glyph lists instead (%s)\t%s\t\t\t%s %% of a core at 30 ms\n", threads, ratio, share
            else printf "  pictures uploaded at every draw instead (%s)\t%s\t\t\t%s %% of a core at 30 ms\n", threads, ratio, share
        }' "$logs/$log.log" >>"$rows"
done

fig() { sed -n "s/^figure $1 //p" "$logs/client_figures.log" | head -n 1; }
# /proc counts kB of 1,024 bytes; the table is told in MB of 10^6 bytes, as its 14.4 MB is.
table_kb=$(awk -v b="$(fig usermap_bytes)" 'BEGIN { if (b > 0) printf "%.0f", b / 1024 }')
bare=$(fig bare_peak_kb) idle=$(fig bare_idle_peak_kb) form=$(fig client_peak_form_kb) map=$(fig client_peak_map_kb)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { if (k != "") printf "%.1f MB", k * 1024 / 1e6 }'; }
row "kestrava peak above bare window / star table" "$(ratio "$((${map:-0} - ${bare:-0}))" "$table_kb")" "<=" 1.3 \
    "$(mb "$map") vs $(mb "$bare") (drawing as the client); table $(mb "$table_kb")"
row "  kestrava peak above bare idle window / star table" "$(ratio "$((${map:-0} - ${idle:-0}))" "$table_kb")" "" "" \
    "$(mb "$map") vs $(mb "$idle") (clears only: no GL drawing code built)"
row "  login form above bare window / star table" "$(ratio "$((${form:-0} - ${bare:-0}))" "$table_kb")" "" "" "$(mb "$form") before login"
row "  map download's growth / star table" "$(ratio "$((${map:-0} - ${form:-0}))" "$table_kb")" "" "" "peak after map - peak at form"
click=$(fig click_to_map_ms) cold=$(fig alone_first_ms) warm=$(fig alone_ms)
row "connect click to map on screen / inflate+parse+save alone" "$(ratio "$click" "$cold")" "<=" 3 \
    "$click ms vs $cold ms (first run; $warm ms warm)"
row "  click to usermap.bin written / alone" "$(ratio "$(fig click_to_usermap_ms)" "$cold")" "" "" \
    "$(fig click_to_usermap_ms) ms: login, download, parse, save"
row "  usermap.bin written to the map on screen (ms)" "$(fig usermap_to_map_ms)" "" "" "the frame asked for once the map is parsed"
row "kestrava idle on the map, % of a core (llvmpipe threads)" "$(fig client_idle_map_cpu_pct)" "" "" \
    "bare window $(fig bare_cpu_pct) % (the real programs under Xvfb)"
row "kestrava idle on the map, % of a core (LP_NUM_THREADS=0)" "$(fig client_idle_map_single_cpu_pct)" "" "" \
    "bare window $(fig bare_single_cpu_pct) %"
period=$(fig field_frame_period_ms) key=$(fig key_to_glyph_ms)
row "typed key to glyph / frame period with a field open" "$(ratio "$key" "$period")" "<=" 0.1 \
    "$key ms median, $(fig key_to_glyph_max_ms) ms at most, paste $(fig paste_to_glyph_ms) ms; period $period ms"
row "kestrava-server: sessions complete of $(fig load_sessions)" "$(fig load_complete)" ">=" "$(fig load_sessions)" \
    "all at once, login + 65,535-star map each"
row "kestrava-server: sessions a second" "$(fig sessions_per_second)" "" "" "$(fig load_seconds) s for all"
row "kestrava-server: peak memory under load / idle" "$(ratio "$(fig server_peak_kb)" "$(fig server_peak_idle_kb)")" "" "" \
    "$(mb "$(fig server_peak_kb)") vs $(mb "$(fig server_peak_idle_kb)") idle"

afig() { sed -n "s/^figure $1 //p" "$logs/client_attacks.log" | head -n 1; }
calm=$(afig attack_none_peak_kb) calm_gap=$(afig attack_none_gap_ms)
for attack in search_bomb search_repeats fields_bomb records_bomb other_lists own_planets empty_map; do
    row "kestrava under $attack: peak / without the attack" "$(ratio "$(afig "attack_${attack}_peak_kb")" "$calm")" "<=" 1.2 \
        "$(mb "$(afig "attack_${attack}_peak_kb")") vs $(mb "$calm"); longest frame wait after a drag $(afig "attack_${attack}_gap_ms") ms ($calm_gap ms without)"
done
row "kestrava under attack: exit code after SIGTERM" "$(afig attack_sigterm_exit)" "<=" 0 "within 5 s"

sfig() { sed -n "s/^figure $1 //p" "$logs/server_figures.log" | head -n 1; }
row "kestrava-server: good session, 10,000 idle from 1 address / none" "$(sfig ratio_idle1)" "<=" 1.5 \
    "$(sfig idle1_held) held, the rest refused at once"
row "kestrava-server: good session, 10,000 idle from 400 addresses / none" "$(sfig ratio_idle400)" "<=" 1.5 \
    "$(sfig idle400_held) held; server peak $(mb "$(sfig idle400_peak_kb)")"
row "kestrava-server: good session, 1,000 slowloris senders / none" "$(sfig ratio_slowloris)" "<=" 1.5 \
    "$(sfig slowloris_held) held"
row "kestrava-server: good session, peers that stop reading / none" "$(sfig ratio_stall)" "<=" 1.5 \
    "20 logged in asking for maps, 20 without an account asking for challenges"
row "  idle connection cut meanwhile (s)" "$(sfig stall_idle_cut_s)" "<=" \
    "$(awk -v d="$(sfig stall_deadline_s)" 'BEGIN { if (d != "") print d + 1 }')" "login deadline $(sfig stall_deadline_s) s + 1 s"
row "kestrava-server: good session, password-guessing loop / none" "$(sfig ratio_guess)" "<=" 1.5 \
    "10 addresses, 32 guessers each, at the good session's account; $(sfig guesses_accepted) accepted"
row "  wrong digests answered a second for that account" "$(sfig guesses_per_second)" "<=" 1 \
    "counted over 10 s after the first 2"
row "  right password answered meanwhile, longest (ms)" "$(sfig guess_longest_ms)" "<=" 5000 \
    "of 61 good sessions from the player's own address"
row "kestrava-server: new address's login while guessers fill the queue (ms)" "$(sfig lockout_longest_ms)" "<=" 5000 \
    "longest of 3; $(sfig lockout_logins) of 3 accepted; $(sfig lockout_turns_full) refused for load"
row "  wrong digests answered a second for that account" "$(sfig lockout_wrong_per_second)" "<=" 2.65 \
    "over 20 s: 1 a second, the 3 free and 3 per address (10) outside the turns"
row "kestrava-server: peak memory, 16,000 half-frame connections (MB)" \
    "$(awk -v p="$(sfig halfframe_peak_kb)" 'BEGIN { if (p != "") printf "%.0f", p / 1024 }')" "<=" 300 \
    "peak / idle $(ratio "$(sfig halfframe_peak_kb)" "$(sfig halfframe_idle_kb)"); $(sfig halfframe_held) held a second later, $(sfig halfframe_failed) could not connect; good session / none $(sfig ratio_halfframe)"
row "kestrava-server: crashes under a 200-task limit" "$(sfig task_limit_crashes)" "<=" 0 \
    "$(sfig task_limit_no_thread) refused for want of a thread; after: $(sfig task_limit_good_after)"
row "kestrava-server: log growth, 10 s flood of refused logins (MB)" "$(sfig flood_log_mb)" "<=" 3 \
    "$(sfig flood_sent) refused logins of 65,000-byte names"
flood_limit=$(sfig flood10_limit_mb)
row "kestrava-server: log after a 10-minute flood (MB)" "$(sfig flood10_log_mb)" "<=" \
    "$([ -n "$flood_limit" ] && echo $((2 * flood_limit)))" \
    "limit $flood_limit MB + one older file ($(sfig flood10_older_mb) MB); $(sfig flood10_sent) refused logins from 100 addresses"
row "kestrava-server: of 1,000 sessions at once, complete" "$(sfig load_complete)" ">=" 1000 \
    "$(sfig load_seconds) s, separate accounts, from 50 addresses"
idle_fds=$(sfig load_idle_fds) after_fds=$(sfig load_after_fds)
row "  descriptors after them - idle" "$([ -n "$after_fds" ] && [ -n "$idle_fds" ] && echo $((after_fds - idle_fds)))" "<=" 0 \
    "$after_fds after, $idle_fds idle"
row "  memory after them / idle" "$(ratio "$(sfig load_after_kb)" "$(sfig load_idle_kb)")" "<=" 1.1 \
    "$(mb "$(sfig load_after_kb)") after, $(mb "$(sfig load_idle_kb)") idle, $(mb "$(sfig load_peak_kb)") peak"

echo
awk -F '\t' '
    function met(v, op, g) { if (op == "") return ""; if (v == "") return "missing"; if (op == "<=") return (v + 0 <= g + 0) ? "yes" : "NO"; return (v + 0 >= g + 0) ? "yes" : "NO" }
    BEGIN { printf "%-58s %9s  %-8s %-7s %s\n", "measure (one run)", "figure", "goal", "met", "detail"; printf "%s\n", "-----------------------------------------------------------------------------------------------------------" }
    { printf "%-58s %9s  %-8s %-7s %s\n", $1, ($2 == "" ? "-" : $2), ($3 == "" ? "" : $3 " " $4), met($2, $3, $4), $5
      if ($2 == "" && $3 != "") missing = 1 }
    END { exit missing }' "$rows" || status=1
echo "goals: the socket reader's are its own; the map frame's (1.2, the 30 ms period) were set with that feature, the"
echo "memory one (1.3 star tables) and the idle map (1.1) with text and pictures held as a bare program holds them;"
echo "map download 1.5, star cache 1.2 and click to map 3 are set here; the search reply (10 ms), the default-zoom frame"
echo "(1.1), pick and hover (2 % of 30 ms) and the overlay at its cap (1.2) with the work that stopped their costs"
echo "growing with the world. Figures vary with the machine's load:"
echo "run it on an idle machine. The server's: 1.5 for the attacks as asked; the log's 3 MB stands for \"a few\", the"
echo "memory's 1.1 for \"back to idle\"; the idle cut (deadline + 1 s), the guesses (1 a second), the right password (5 s)"
echo "and the log after the long flood (its limit and one older file) as asked."
echo "logs: $logs; screenshots and memory maps: $build/artifacts/bench_*"
exit "$status"
