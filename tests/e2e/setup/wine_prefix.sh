#!/usr/bin/env bash
# Setup of a test run: boots the Wine prefix that every Wine scenario of the run copies
# (e2e_wine_prefix in lib.sh), anew, so no run starts from a prefix another Wine or an old
# run left behind. tests/CMakeLists.txt makes it the fixture of every test that runs Wine.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/lib.sh"

e2e_start_xvfb
e2e_wine_template fresh
[ -f "$E2E_WINE_TEMPLATE/prefix/system.reg" ] || e2e_fail "the booted prefix has no system.reg"
e2e_log "booted $E2E_WINE_TEMPLATE/prefix ($(cat "$E2E_WINE_TEMPLATE/ready"))"
