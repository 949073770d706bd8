#!/usr/bin/env bash
# Kestrava.exe under Wine: the centred 1024x700 window with its status line, closed by the system.
KESTRAVA_CLIENT=wine
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/window_steps.sh"
