#!/usr/bin/env bash
# Builds the third-party libraries for one Windows target into the cache:
#   pugixml (wide-character mode), Poco Foundation/XML/Util (static, only the sources whose
#   objects the project links: cmake/deps/PocoParts.cmake), googletest without gmock.
# zlib comes from Debian's MinGW package. The result is keyed by the source versions,
# the compiler version, the toolchain file and this script's build steps, so a clean
# checkout reuses it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ARCH=${1:?usage: deps.sh i686|x86_64}
TRIPLE=$ARCH-w64-mingw32
TOOLCHAIN=$VX_ROOT/cmake/toolchain-$ARCH.cmake
SRC=$VX_CACHE/src

fetch_sources() {
    mkdir -p "$SRC"
    cd "$SRC"
    ls -d pugixml-*/ >/dev/null 2>&1 || apt-get source -q pugixml
    ls -d poco-*/ >/dev/null 2>&1 || apt-get source -q poco
}

# Only what shapes the libraries: how this script locks or logs does not rebuild them.
cache_key() {
    { declare -f fetch_sources cmake_build build_pugixml build_poco build_googletest
      cat "$TOOLCHAIN" "$VX_ROOT"/cmake/shim/* "$VX_ROOT"/cmake/deps/*; "$TRIPLE-g++-posix" -dumpversion
      ls -d "$SRC"/pugixml-*/ "$SRC"/poco-*/ /usr/src/googletest; } | sha1sum | cut -c1-12
}

cmake_build() {  # source dir, build dir, extra args...
    local src=$1 bld=$2; shift 2
    cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$OUT" "$@" >"$bld.log" 2>&1 \
        || { tail -30 "$bld.log"; return 1; }
    cmake --build "$bld" -j "$VX_JOBS" >>"$bld.log" 2>&1 || { tail -40 "$bld.log"; return 1; }
    cmake --install "$bld" >>"$bld.log" 2>&1 || { tail -30 "$bld.log"; return 1; }
}

build_pugixml() {
    cmake_build "$(ls -d "$SRC"/pugixml-*/ | head -1)" "$WORK/pugixml" \
        -DPUGIXML_WCHAR_MODE=ON -DPUGIXML_BUILD_TESTS=OFF
}

build_poco() {
    # Poco includes two Windows headers with capitals; MinGW ships them in lower case.
    local shim=$VX_ROOT/cmake/shim
    local off=(NET NETSSL NETSSL_WIN CRYPTO JWT DATA DATA_MYSQL DATA_POSTGRESQL DATA_ODBC DATA_SQLITE
               ENCODINGS JSON MONGODB REDIS PDF ZIP SEVENZIP PAGECOMPILER PAGECOMPILER_FILE2PAGE
               ACTIVERECORD ACTIVERECORD_COMPILER APACHECONNECTOR CPPPARSER POCODOC TESTS)
    local args=() m
    for m in "${off[@]}"; do args+=("-DENABLE_$m=OFF"); done
    cmake_build "$(ls -d "$SRC"/poco-*/ | head -1)" "$WORK/poco" "${args[@]}" \
        -DENABLE_FOUNDATION=ON -DENABLE_XML=ON -DENABLE_UTIL=ON \
        -DCMAKE_PROJECT_INCLUDE="$VX_ROOT/cmake/deps/PocoParts.cmake" -DPOCO_UNBUNDLED=OFF -DCMAKE_MC_COMPILER="/usr/bin/$TRIPLE-windmc" \
        -DCMAKE_CXX_FLAGS="-I$shim" -DCMAKE_C_FLAGS="-I$shim"
    # Util's package file asks for JSON whether or not Util was built with it (here without).
    sed -i '/find_dependency(PocoJSON)/d' "$OUT/cmake/PocoUtilConfig.cmake"
}

build_googletest() {
    cmake_build /usr/src/googletest "$WORK/googletest" -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=OFF
}

main() {
    mkdir -p "$VX_CACHE"
    { flock 8; fetch_sources; } 8>"$VX_CACHE/src.lock"   # the sources serve every key
    local key
    key=$(cache_key)
    OUT=$VX_CACHE/deps-$ARCH-$key
    # One build per key: a caller with the same key waits and reuses the result, while a
    # work tree whose key differs builds its own beside it without waiting.
    exec 9>"$OUT.lock"
    flock 9
    if [ -f "$OUT/.ready" ]; then
        ln -sfn "$OUT" "$VX_CACHE/deps-$ARCH"
        return
    fi
    vx_log "building dependencies for $ARCH (once; cached in $OUT)"
    WORK=$VX_CACHE/work-$ARCH-$key
    rm -rf "$WORK" "$OUT"
    mkdir -p "$WORK"
    local start=$SECONDS
    build_pugixml
    build_googletest
    build_poco
    touch "$OUT/.ready"
    ln -sfn "$OUT" "$VX_CACHE/deps-$ARCH"
    rm -rf "$WORK"
    vx_log "dependencies for $ARCH built in $((SECONDS - start)) s"
}

main
