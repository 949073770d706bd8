#!/usr/bin/env bash
# The login scenario of the first run and the next one, on the Linux client.
export KESTRAVA_CLIENT=linux
source "$(dirname "$0")/login_first_run.sh"
