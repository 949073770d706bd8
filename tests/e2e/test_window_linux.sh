#!/usr/bin/env bash
# The Linux client under Xvfb: the centred 1024x700 window with its status line, closed by the system.
KESTRAVA_CLIENT=linux
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/window_steps.sh"
