#!/usr/bin/env bash
# server-event.sh LOG EVENT: the rest of kestrava-server's first log line whose event starts with
# the words EVENT, or nothing. Each line is "TIME PEER EVENT" (docs/kestrava-server.md), so the
# event is found after the time and the peer. scripts/run.sh shows a new player the galaxy and the
# demo account's planets with it.
set -euo pipefail
[ $# = 2 ] || { echo "usage: server-event.sh LOG EVENT" >&2; exit 2; }
awk -v event="$2" '{
    sub(/^[^ ]+ [^ ]+ /, "")
    if (index($0, event " ") == 1) { print substr($0, length(event) + 2); exit }
}' "$1"
