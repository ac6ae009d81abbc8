# Display and wineserver for running Windows programs (sourced after common.sh).

# Uses $DISPLAY when it answers; otherwise starts Xvfb and waits until it accepts
# clients. A shared display is recorded beside the work tree's prefixes for later
# callers (wine-run): work trees tested side by side must not share one pointer,
# which their tests put where they click. A private one (`vx_display private`)
# belongs to this run alone and is ended by vx_wine_stop.
vx_display() {  # [private]
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
    local state=${VX_WINE_ROOT:-$VX_CACHE}/xvfb-display
    if [ "${1:-}" != private ] && [ -f "$state" ] && DISPLAY=$(cat "$state") xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=$(cat "$state"); return
    fi
    local fifo num
    fifo=$(mktemp -u); mkfifo "$fifo"
    # -noreset: with its last client gone (between two test programs, once Wine's own
    # processes have ended) the server would reset itself, and a program connecting during
    # the reset is refused its display and can make no window at all.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac -noreset 3>"$fifo" </dev/null >/dev/null 2>&1 &
    VX_XVFB_PID=$!
    read -r num <"$fifo"; rm -f "$fifo"
    export DISPLAY=:$num
    [ "${1:-}" = private ] || { mkdir -p "$(dirname "$state")" && echo "$DISPLAY" >"$state"; }
}

# Points Wine at the target's prefix and keeps one wineserver alive for it.
vx_wine_env() {  # arch [private]
    export WINEPREFIX=$(vx_prefix "$1")
    export WINEDEBUG=${WINEDEBUG:--all}
    # No Mono or Gecko prompts (there is no network), and no debugger on a crash:
    # a crashing test program ends at once instead of waiting in winedbg.
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
    vx_display "${2:-}"
    # Exit code 0: this call started the server (2: one was running already).
    if "$(vx_wineserver)" -p </dev/null >/dev/null 2>&1; then VX_OWN_WINESERVER=1; fi
}

# Wine's own services start with the first program and outlive it: start them
# once per run, detached from our output, so no pipe of the caller is held open.
vx_wine_session() {  # arch [private]
    vx_wine_env "$@"
    "$(vx_wine_loader "$1")" wineboot </dev/null >/dev/null 2>&1 || true
}

# Ends what this run started: its wineserver (with every program of the prefix)
# and its private Xvfb. Servers and displays that others started are left alone.
vx_wine_stop() {  # arch
    if [ -n "${VX_OWN_WINESERVER:-}" ]; then
        WINEPREFIX=$(vx_prefix "$1") "$(vx_wineserver)" -k >/dev/null 2>&1 || true
    fi
    if [ -n "${VX_XVFB_PID:-}" ]; then
        kill "$VX_XVFB_PID" >/dev/null 2>&1 || true
    fi
}
