#!/usr/bin/env bash
# The refused login and the missing server, on the Windows client under Wine.
export KESTRAVA_CLIENT=wine
source "$(dirname "$0")/login_failures.sh"
