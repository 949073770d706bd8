#!/usr/bin/env bash
# The login scenario of the first run and the next one, on the Windows client under Wine.
export KESTRAVA_CLIENT=wine
source "$(dirname "$0")/login_first_run.sh"
