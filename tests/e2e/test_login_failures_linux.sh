#!/usr/bin/env bash
# The refused login and the missing server, on the Linux client.
export KESTRAVA_CLIENT=linux
source "$(dirname "$0")/login_failures.sh"
