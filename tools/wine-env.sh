# Display and wineserver for running Windows programs (sourced after common.sh).

# Starts Xvfb when no display is set; waits until it accepts clients.
vx_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return; fi
    local state=$VX_CACHE/xvfb-display
    if [ -f "$state" ] && DISPLAY=$(cat "$state") xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=$(cat "$state"); return
    fi
    local fifo
    fifo=$(mktemp -u); mkfifo "$fifo"
    (setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3>"$fifo" >/dev/null 2>&1 &)
    local num
    read -r num <"$fifo"; rm -f "$fifo"
    export DISPLAY=:$num
    echo "$DISPLAY" >"$state"
}

# Points Wine at the target's prefix and keeps one wineserver alive for it.
vx_wine_env() {  # arch
    export WINEPREFIX=$(vx_prefix "$1")
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    vx_display
    "$(vx_wineserver)" -p </dev/null >/dev/null 2>&1 || true
}

# Wine's own services start with the first program and outlive it: start them
# once per run, detached from our output, so no pipe of the caller is held open.
vx_wine_session() {  # arch
    vx_wine_env "$1"
    "$(vx_wine_loader "$1")" wineboot </dev/null >/dev/null 2>&1 || true
}

# Ends the wineserver of a target and the Xvfb this run started.
vx_wine_stop() {  # arch
    WINEPREFIX=$(vx_prefix "$1") "$(vx_wineserver)" -k >/dev/null 2>&1 || true
    local state=$VX_CACHE/xvfb-display
    if [ -f "$state" ]; then
        pkill -f "Xvfb $(cat "$state") " >/dev/null 2>&1 || true
    fi
}
