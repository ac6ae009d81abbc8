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

# One build's suite under its own wineserver (and, run side by side, its own display).
run_suite() {  # arch [ctest args...]
    local arch=$1 start=$SECONDS rc=0
    shift
    vx_log "running tests of the $arch build"
    vx_wine_session "$arch" private
    ctest --test-dir "$(vx_build_dir "$arch")" --output-on-failure -j "${VX_TEST_JOBS:-1}" "$@" || rc=1
    vx_wine_stop "$arch"
    unset VX_OWN_WINESERVER
    vx_log "tests of the $arch build took $((SECONDS - start)) s"
    return $rc
}

# The two suites side by side, each on a private display of its own, so no test meets the
# other suite's pointer or activation; their lines carry the build's name.
run_side_by_side() {  # [ctest args...]
    local arch pid pids=() rc=0
    for arch in "${ARCHS[@]}"; do
        ( unset DISPLAY; set -o pipefail; run_suite "$arch" "$@" 2>&1 | sed -u "s/^/[$arch] /" ) &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
    return $rc
}

# A suite keeps about two cores busy (the test program, the wineserver and Xvfb; the i686 one
# under emulation): with fewer than four the suites run one after the other.
status=0
if [ "${#ARCHS[@]}" -gt 1 ] && [ "$(nproc)" -ge 4 ]; then
    run_side_by_side "$@" || status=1
else
    for arch in "${ARCHS[@]}"; do run_suite "$arch" "$@" || status=1; done
fi

[ -z "$SKIPPED" ] || vx_log "$SKIPPED"
exit $status
