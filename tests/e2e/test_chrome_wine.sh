#!/usr/bin/env bash
# The window chrome's buttons and a missing picture, on the Windows client under Wine.
export KESTRAVA_CLIENT=wine
source "$(dirname "$0")/chrome_steps.sh"
