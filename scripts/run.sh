#!/usr/bin/env bash
# Play on this machine: builds what is missing, starts kestrava-server on 127.0.0.1:443 with a demo
# galaxy and a demo account, then the Linux client in its own working folder build/main/play/.
# The server stops when the client exits. The folder keeps client.bin and usermap.bin between runs,
# so the second start shows the saved login and needs no map download.
#
# Port 443 is privileged. As root (or with the capability on the server binary, or a lowered
# net.ipv4.ip_unprivileged_port_start) the server listens on the machine's own loopback. Otherwise,
# or when another program holds that port, the server and the client run together in a private
# network namespace (`unshare -n`, or `unshare -rn` with a user namespace for a normal user), which
# has a loopback of its own; the display is still reached through its socket in /tmp/.X11-unix,
# but not a display forwarded over TCP (ssh -X).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build="$source_dir/build/main"
play="$build/play"
demo_login=demo
demo_password=demo1234
# As dense as a real galaxy: 20 to 100 stars on a screen at the starting zoom wherever there are
# stars, in a spiral of 14,000 map units (the map spans 65,536) whose arms the minimap shows.
galaxy_seed=1
galaxy_stars=20000
galaxy_radius=14000
galaxy_shape=spiral

say() { printf 'run.sh: %s\n' "$*"; }

# private_network REASON: runs this script again with a loopback of its own, or returns false.
private_network() {
    local ns=(unshare --net)
    [ "$(id -u)" = 0 ] || ns=(unshare --user --map-root-user --net)
    "${ns[@]}" true 2>/dev/null || return 1
    say "$1: running server and client in a private network namespace"
    exec "${ns[@]}" bash "$source_dir/scripts/run.sh" --in-namespace
}

# ---- inside the private namespace: loopback up, then the same run as outside ----
in_namespace=0
if [ "${1:-}" = "--in-namespace" ]; then
    in_namespace=1
    PATH="$PATH:/usr/sbin:/sbin"
    ip link set lo up
fi

if [ "$in_namespace" = 0 ]; then
    # The same packages as scripts/test.sh (Xvfb among them, for a machine without a screen).
    bash "$source_dir/scripts/install-deps.sh"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        cat >&2 <<EOF
run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are unset).
  On a machine without a screen, run it under a virtual X server on display 99:
      xvfb-run -n 99 -f /tmp/kestrava-xvfb.auth -s "-screen 0 1280x800x24" bash scripts/run.sh
  and, from another shell with DISPLAY=:99 XAUTHORITY=/tmp/kestrava-xvfb.auth, look at it
  (import -window root shot.png), drive it (xdotool) or watch it (x11vnc -display :99).
EOF
        exit 2
    fi

    # ---- build what is missing: the same tree as scripts/test.sh ----
    if [ ! -f "$build/build.ninja" ]; then
        cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    # Only what a game on this machine needs; the whole tree takes minutes more.
    say "building kestrava and kestrava-server (Kestrava.exe, Kestrava-win32.zip and the rest: cmake --build build/main)"
    cmake --build build/main --target kestrava kestrava-server art

    # ---- the client's working folder and the server's files ----
    mkdir -p "$play"
    ln -sfn ../res "$play/res"
    cat > "$play/kestrava.ini" <<EOF
# Written by scripts/run.sh for the local development server.
server = 127.0.0.1
EOF
    printf '%s %s\n' "$demo_login" "$demo_password" > "$play/accounts.txt"

    can_bind_443=0
    if [ "$(id -u)" = 0 ]; then
        can_bind_443=1
    elif [ "$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)" -le 443 ]; then
        can_bind_443=1
    elif command -v getcap >/dev/null && getcap "$build/kestrava-server" 2>/dev/null | grep -q cap_net_bind_service; then
        can_bind_443=1
    fi
    if [ "$can_bind_443" = 0 ]; then
        private_network "port 443 needs privileges"
        cat >&2 <<EOF
run.sh: the server must listen on port 443, which this user may not open, and unprivileged
  namespaces are not available here. Either run this script as root, or allow the server the port once:
      sudo setcap cap_net_bind_service=+ep $build/kestrava-server
EOF
        exit 1
    fi
fi

# ---- start the server and wait until it listens ----
log="$play/server.log"
: > "$log"
"$build/kestrava-server" --listen 127.0.0.1 --port 443 --accounts "$play/accounts.txt" \
    --seed "$galaxy_seed" --stars "$galaxy_stars" --radius "$galaxy_radius" --shape "$galaxy_shape" --settings "$play/kestrava.ini" --log "$log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
    grep -q -E '^[^ ]+ [^ ]+ listening ' "$log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        if grep -q -E '^[^ ]+ [^ ]+ cannot listen' "$log" && [ "$in_namespace" = 0 ]; then
            private_network "another program holds 127.0.0.1:443"
        fi
        say "the server did not start:"; cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done
grep -q -E '^[^ ]+ [^ ]+ listening ' "$log" || { say "the server did not start listening:"; cat "$log" >&2; exit 1; }

event() { bash "$source_dir/scripts/server-event.sh" "$log" "$1"; }
say "server: galaxy $(event galaxy); log in $log"
say "log in with   login: $demo_login   password: $demo_password"
say "the demo account's planets (star:planet, for \"your planet\" in the probe dialog): $(event "planets $demo_login")"
say "client working folder: $play, its log $play/kestrava.log (close the window with the cross in its title bar)"

cd "$play"
status=0
"$build/kestrava" || status=$?
say "client exited with code $status"
exit "$status"
