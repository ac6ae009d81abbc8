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
vx_log "starting Vexanor ($ARCH) on display $DISPLAY"
cd "$(vx_build_dir "$ARCH")/bin"
exec "$(vx_wine_loader "$ARCH")" Vexanor.exe "$@"
