# Scenario: the link dies while the map downloads (the end of the download held by the relay,
# then every packet dropped): the overlay showed the bytes that had come; the lost-connection box
# within download_timeout (here 5 s; its default of 60 s is held by the unit tests) plus 5 s; no
# star cache is written from a download that never ended.
# KESTRAVA_CLIENT says which client runs: linux or wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib_server.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/login_steps.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/link_steps.sh"

# The overlay's text reaches past "Loading map... ": the kilobytes that have come are written there.
loading_bytes_shown() {
    [ "$(e2e_count_where "$SHOT" 60x16+403+340 'r>0.55 && g>0.55 && b>0.55')" -gt 30 ]
}

E2E_CLIENT_INI=$'download_timeout = 5\n'
e2e_start_xvfb
e2e_start_server --gate
link_client_start dead_download

e2e_server_mark
click_at "$CONNECT"
e2e_wait_map_held
shot_until dead_loading "the overlay does not show the bytes of the map that have come" loading_bytes_shown
drop_link
start=$(now)
told_within dead_during_download "$LOST_TEXT" 10 "$start"
mend_link
[ ! -e "$dir/usermap.bin" ] || e2e_fail "a star cache was written from a download that never ended"
e2e_release_map
log_says "connection lost: no byte of the map download within 5 s"
client_close
e2e_log "PASS"
