#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test under Wine.
# The x86_64 build is always tested; the i686 product build is tested too, natively or
# under user-mode emulation (see tools/i386-emulation.sh). Where neither works it is only
# built, and the run says why.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$VX_ROOT/tools/wine-env.sh"

bash "$VX_ROOT/tools/setup.sh"
source "$VX_ROOT/tools/common.sh"   # picks up the locale setup.sh may have generated

ARCHS=(x86_64)
SKIPPED=""
if vx_i686_runs; then ARCHS+=(i686); else SKIPPED="i686 tests skipped: $(vx_i686_skip_reason)"; vx_log "$SKIPPED"; fi
# VX_TEST_ARCHS="x86_64" narrows a run by hand to the targets named.
if [ -n "${VX_TEST_ARCHS:-}" ]; then read -r -a ARCHS <<<"$VX_TEST_ARCHS"; fi

if [ -z "${VX_TEST_ARCHS:-}" ] || [[ " ${VX_TEST_ARCHS} " == *" i686 "* ]]; then bash "$VX_ROOT/tools/build.sh" i686; fi
bash "$VX_ROOT/tools/build.sh" x86_64

status=0
for arch in "${ARCHS[@]}"; do
    vx_log "running tests of the $arch build"
    start=$SECONDS
    vx_wine_session "$arch" private
    ctest --test-dir "$(vx_build_dir "$arch")" --output-on-failure -j "${VX_TEST_JOBS:-1}" "$@" || status=1
    vx_wine_stop "$arch"
    unset VX_OWN_WINESERVER
    vx_log "tests of the $arch build took $((SECONDS - start)) s"
done

[ -z "$SKIPPED" ] || vx_log "$SKIPPED"
exit $status
