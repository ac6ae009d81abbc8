# Shared settings for the set-up, build, run and test scripts (sourced, not run).
VX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VX_CACHE=${VX_CACHE:-/var/cache/vexanor}
VX_JOBS=${VX_JOBS:-$(nproc)}
# The Chinese locale gives Wine the ANSI code page 936; set up by setup.sh.
if locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8; fi

vx_log() { printf '[vexanor] %s\n' "$*" >&2; }

# 32-bit Windows programs run where 32-bit Linux processes do: natively, or under the
# user-mode emulator that tools/i386-emulation.sh registers where the kernel cannot.
vx_can_run_i686() {
    [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

# The i686 build is run (tests, product) only with 32-bit Wine working and its prefix made.
vx_i686_runs() {
    [ ! -f "$VX_CACHE/i686-unavailable" ] && [ -f "$(vx_prefix i686)/.ready" ] && vx_can_run_i686
}

# Records in one line why this machine cannot run the i686 build, for later callers.
vx_i686_unavailable() {  # reason
    mkdir -p "$VX_CACHE"
    echo "$*" >"$VX_CACHE/i686-unavailable"
    vx_log "cannot run 32-bit programs: $*"
}

vx_i686_skip_reason() {
    cat "$VX_CACHE/i686-unavailable" 2>/dev/null \
        || echo "32-bit Wine or its prefix is not ready (tools/setup.sh prepares them)"
}

vx_wine_loader() {  # arch
    if [ "$1" = i686 ]; then echo /usr/lib/wine/wine; else echo /usr/lib/wine/wine64; fi
}

vx_wineserver() {
    if [ -x /usr/lib/wine/wineserver64 ]; then echo /usr/lib/wine/wineserver64; else echo /usr/lib/wine/wineserver; fi
}

# VX_WINE_ROOT gives a work tree its own prefixes, so test runs side by side
# do not share one wineserver and steal each other's window activation.
vx_prefix() { echo "${VX_WINE_ROOT:-$VX_CACHE}/wine-$1"; }
vx_build_dir() { echo "${VX_BUILD:-$VX_ROOT/build}/$1"; }
