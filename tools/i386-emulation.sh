#!/usr/bin/env bash
# Lets a machine whose kernel cannot run 32-bit Linux processes run them anyway, so the
# 32-bit Wine runs the i686 build: Debian's static qemu-i386 (user-mode emulation) from
# the backports suite, registered with binfmt_misc for i386 ELF files only.
# Idempotent. When it cannot, it says why in one line, records the reason for test.sh
# and exits 1.
set -euo pipefail
source "$(dirname "$0")/common.sh"

BINFMT=/proc/sys/fs/binfmt_misc
ENTRY=qemu-i386
QEMU=/usr/bin/qemu-i386
# From 10.0 on a program starts in well under a second; 7.2 spends ~50 s of CPU on each start.
QEMU_MIN_MAJOR=10
# ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386): the header
# test of qemu's own binfmt file for i386.
MAGIC='\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
MASK='\xff\xff\xff\xff\xff\xfe\xfe\xfc\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
APT_DIR=$VX_CACHE/apt-backports

fail() { vx_i686_unavailable "$*"; exit 1; }

qemu_is_current() {
    local major
    major=$("$QEMU" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p')
    [ -n "$major" ] && [ "$major" -ge "$QEMU_MIN_MAJOR" ]
}

# The Debian mirror this machine already uses, read from its own sources, so the
# backports suite comes from the same place.
debian_mirror() {  # codename
    local f
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk -v suite="$1" 'BEGIN { RS = "" }
                { uri = ""; hit = 0; n = split($0, line, "\n")
                  for (i = 1; i <= n; i++) {
                      if (line[i] ~ /^URIs:/) { split(line[i], w, " "); uri = w[2] }
                      if (line[i] ~ /^Suites:/) { m = split(line[i], w, " "); for (j = 2; j <= m; j++) if (w[j] == suite) hit = 1 }
                  }
                  if (hit && uri != "") print uri }' "$f"
        done
        { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } \
            | sed -E 's/\[[^]]*\]//' | awk -v suite="$1" '$1 == "deb" && $3 == suite { print $2 }'
    } | head -1 || true
}

# apt with a configuration of its own: only the backports suite, its own package lists
# and cache. The machine's sources, lists and pinning stay as they are.
apt_private() {
    apt-get -q -o Dir::Etc::SourceList="$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null \
        -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" \
        -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null \
        -o APT::Architectures="$(dpkg --print-architecture)" -o APT::Sandbox::User=root "$@"
}

install_qemu() {
    qemu_is_current && return
    local codename mirror deb
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    mirror=$(debian_mirror "$codename")
    [ -n "$mirror" ] || fail "no Debian mirror for '$codename' in this machine's apt sources"
    vx_log "installing qemu-user from $codename-backports (user-mode emulation for 32-bit programs)"
    rm -rf "$APT_DIR"
    mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename-backports main" \
        >"$APT_DIR/sources.list"
    apt_private update >"$APT_DIR/apt.log" 2>&1 || fail "apt-get update of $codename-backports failed (see $APT_DIR/apt.log)"
    ( cd "$APT_DIR" && apt_private download "qemu-user/$codename-backports" ) >>"$APT_DIR/apt.log" 2>&1 \
        || fail "qemu-user is not to be had from $codename-backports (see $APT_DIR/apt.log)"
    deb=$(ls "$APT_DIR"/qemu-user_*.deb | head -1)
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 \
        "$deb" >>"$APT_DIR/apt.log" 2>&1 || fail "installing $(basename "$deb") failed (see $APT_DIR/apt.log)"
    rm -f "$deb"
    qemu_is_current || fail "$QEMU is missing or older than $QEMU_MIN_MAJOR.0 after installing qemu-user"
}

mount_binfmt() {
    [ -e "$BINFMT/register" ] && return
    mkdir -p "$BINFMT" 2>/dev/null || true
    mount -t binfmt_misc binfmt_misc "$BINFMT" >/dev/null 2>&1 || fail "binfmt_misc cannot be mounted on $BINFMT"
}

# An entry of this name is left as it is, whoever made it; every other entry is never read
# or written. F opens the emulator now, so it also serves programs in other mount namespaces.
register_i386() {
    [ -e "$BINFMT/$ENTRY" ] && return
    printf ':%s:M::%s:%s:%s:F\n' "$ENTRY" "$MAGIC" "$MASK" "$QEMU" >"$BINFMT/register" 2>/dev/null \
        || fail "registering $QEMU for i386 programs in $BINFMT failed"
}

main() {
    if vx_can_run_i686; then rm -f "$VX_CACHE/i686-unavailable"; return; fi
    [ -x /usr/lib/wine/wine ] || fail "32-bit Wine (wine32) is not installed"
    install_qemu
    mount_binfmt
    register_i386
    vx_can_run_i686 || fail "32-bit Wine does not start under $QEMU (binfmt entry $BINFMT/$ENTRY: $(head -1 "$BINFMT/$ENTRY" 2>/dev/null || echo missing))"
    rm -f "$VX_CACHE/i686-unavailable"
    vx_log "32-bit programs run here under $("$QEMU" --version | head -1)"
}

main "$@"
