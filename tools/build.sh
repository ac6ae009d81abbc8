#!/usr/bin/env bash
# Configures (once) and builds one target: build.sh i686|x86_64 [ninja targets...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
ARCH=${1:?usage: build.sh i686|x86_64 [targets...]}; shift
BUILD=$(vx_build_dir "$ARCH")
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$VX_ROOT" -B "$BUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$VX_ROOT/cmake/toolchain-$ARCH.cmake" \
        -DCMAKE_BUILD_TYPE="${VX_BUILD_TYPE:-RelWithDebInfo}" \
        -DVX_DEPS="$VX_CACHE/deps-$ARCH" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$VX_ROOT/tools/wine-run;$ARCH" >/dev/null
fi
cmake --build "$BUILD" -j "$VX_JOBS" -- "$@"
