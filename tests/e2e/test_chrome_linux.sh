#!/usr/bin/env bash
# The window chrome's buttons and a missing picture, on the Linux client.
export KESTRAVA_CLIENT=linux
source "$(dirname "$0")/chrome_steps.sh"
