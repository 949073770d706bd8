#!/bin/sh
# kestrava: starts the installed client in the player's data folder, where it keeps client.bin,
# alliances.bin, usermap.bin and kestrava.ini; the pictures stay in the installed tree.
set -eu
prefix=$(CDPATH= cd -- "$(dirname -- "$(readlink -f -- "$0")")/.." && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}/kestrava
mkdir -p "$data"
# The client reads res/ from its current folder: a link to the installed pictures, made again when
# the installation has moved.
if [ "$(readlink "$data/res" 2>/dev/null || true)" != "$prefix/share/kestrava/res" ]; then
    rm -f "$data/res"
    ln -s "$prefix/share/kestrava/res" "$data/res"
fi
# The commented defaults, once; the player's own edits are never replaced.
[ -e "$data/kestrava.ini" ] || cp "$prefix/share/kestrava/kestrava.ini" "$data/kestrava.ini"
cd "$data"
exec "$prefix/libexec/kestrava/kestrava" "$@"
