#!/usr/bin/env bash
# Installs what this machine lacks and prepares the dependency cache and Wine prefixes.
# Idempotent: a second run only checks and returns.
set -euo pipefail
source "$(dirname "$0")/common.sh"

PACKAGES=(
    cmake ninja-build dpkg-dev googletest
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
    wine wine64 xvfb xauth x11-utils fonts-wqy-microhei locales imagemagick python3
)
PACKAGES_I386=(wine32:i386)

missing_packages() {
    local p
    for p in "${PACKAGES[@]}" "${PACKAGES_I386[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

enable_sources() {
    local f=/etc/apt/sources.list.d/debian.sources
    if [ -f "$f" ] && ! grep -q 'deb-src' "$f"; then
        sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    elif [ -f /etc/apt/sources.list ] && ! grep -q '^deb-src' /etc/apt/sources.list; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >> /etc/apt/sources.list
    fi
}

install_packages() {
    local todo
    todo=$(missing_packages)
    if [ -n "$todo" ] || [ ! -f "$VX_CACHE/.apt-sources" ]; then
        vx_log "installing packages: ${todo:-none (refreshing sources)}"
        dpkg --add-architecture i386
        enable_sources
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${PACKAGES[@]}" "${PACKAGES_I386[@]}"
        mkdir -p "$VX_CACHE" && touch "$VX_CACHE/.apt-sources"
    fi
}

install_locale() {
    locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$' && return
    vx_log "generating zh_CN.UTF-8"
    sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
}

create_prefix() {  # arch
    local arch=$1 prefix
    prefix=$(vx_prefix "$arch")
    [ -f "$prefix/.ready" ] && return
    vx_log "creating Wine prefix for $arch"
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    local winearch=win64
    [ "$arch" = i686 ] && winearch=win32
    WINEPREFIX=$prefix WINEARCH=$winearch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        "$(vx_wine_loader "$arch")" wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX=$prefix timeout 60 "$(vx_wineserver)" -w || true
    [ -f "$prefix/system.reg" ] || { vx_log "Wine prefix for $arch failed"; return 1; }
    touch "$prefix/.ready"
}

# Xvfb has no window manager: unmanaged windows hide and close without Wine's
# two-second wait for a manager that never answers.
configure_prefix() {  # arch
    local arch=$1 prefix
    prefix=$(vx_prefix "$arch")
    [ -f "$prefix/.configured-1" ] && return
    WINEPREFIX=$prefix WINEDEBUG=-all "$(vx_wine_loader "$arch")" reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    touch "$prefix/.configured-1"
}

main() {
    export LANG=C.UTF-8 LC_ALL=C.UTF-8   # the locale may not exist yet
    install_packages
    install_locale
    export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
    bash "$VX_ROOT/tools/deps.sh" x86_64
    bash "$VX_ROOT/tools/deps.sh" i686
    create_prefix x86_64 && configure_prefix x86_64
    if bash "$VX_ROOT/tools/i386-emulation.sh"; then
        create_prefix i686 && configure_prefix i686 || vx_i686_unavailable "the Wine prefix for i686 could not be created"
    fi
}

main "$@"
