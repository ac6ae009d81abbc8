#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it under Wine
# (the 32-bit product where this machine runs it, else the 64-bit build).
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$VX_ROOT/tools/wine-env.sh"

bash "$VX_ROOT/tools/setup.sh"
source "$VX_ROOT/tools/common.sh"

ARCH=x86_64
vx_can_run_i686 && ARCH=i686
bash "$VX_ROOT/tools/build.sh" "$ARCH" Vexanor
vx_wine_session "$ARCH"
cd "$(vx_build_dir "$ARCH")/bin"
LOADER="$(vx_wine_loader "$ARCH")"

# The loopback demo server serves the catalogue's pages; the program finds its address in
# "VexanorDemoServer.url" beside itself. Stopped again when the program ends.
if [ -f VexanorDemoServer.exe ]; then
    rm -f VexanorDemoServer.url
    "$LOADER" VexanorDemoServer.exe &
    SERVER_PID=$!
    trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT
    for _ in $(seq 1 150); do
        [ -s VexanorDemoServer.url ] && break
        sleep 0.2
    done
    vx_log "demo server at $(head -n1 VexanorDemoServer.url 2>/dev/null || echo '(no address yet)')"
fi

vx_log "starting Vexanor ($ARCH) on display $DISPLAY"
"$LOADER" Vexanor.exe "$@"
