#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# debian-root.sh DEB: installs a Debian package of the engine the way a
# user does, in a clean Debian 12 root (a chroot; `make test-deb-install`
# runs it on dist/pelimora_<version>_amd64.deb), and checks it:
#
#   - apt install ./pelimora_..._amd64.deb installs it, with nothing else;
#   - for an ordinary user (a login shell, so the PATH of /etc/profile),
#     pelimora is on the PATH as /usr/games/pelimora and answers uci with
#     uciok, man -w pelimora finds the manual page, whatis knows it, and
#     dpkg --verify finds every file as packaged;
#   - apt remove pelimora leaves nothing: the package is gone and every
#     file and folder outside apt's and dpkg's own records, caches and
#     logs is as before the install.
#
# The root is Debian 12 (bookworm), minbase, with man-db, made by
# debootstrap from the Debian mirror that this machine's apt uses (its
# sources.list or sources.list.d; DEBIAN_MIRROR=URL takes another). It is
# made once into build-debian/bookworm and copied for each run, which then
# takes seconds; delete build-debian/ to make it afresh. Needs root (for
# chroot) and an x86-64 machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: tests/install/debian-root.sh dist/pelimora_<version>_amd64.deb" >&2
    exit 2
fi
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
if [ "$(id -u)" -ne 0 ]; then
    echo "debian-root.sh: chroot needs root; run it as root (sudo make test-deb-install)" >&2
    exit 1
fi
if [ "$(dpkg --print-architecture)" != amd64 ]; then
    echo "debian-root.sh: the Debian root is amd64, and this machine is not" >&2
    exit 1
fi

start=$SECONDS
step() { printf '[%3d s] %s\n' $((SECONDS - start)) "$*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# host_mirror: the Debian mirror of this machine's apt sources.
# shellcheck source=tests/install/host-apt.sh
. "$root/tests/install/host-apt.sh"

cache=$root/build-debian
base=$cache/bookworm
# What the cached root was made with; another list makes it again.
recipe="debootstrap --variant=minbase --include=man-db bookworm"
mkdir -p "$cache"
if [ ! -f "$base.made" ] || [ "$(cat "$base.made")" != "$recipe" ]; then
    mirror=${DEBIAN_MIRROR:-$(host_mirror | head -n 1)}
    [ -n "$mirror" ] || fail "no Debian 12 mirror in /etc/apt/sources.list{,.d}; give one as DEBIAN_MIRROR=URL"
    step "making the Debian 12 root from $mirror (once; kept in $base)"
    rm -rf "$base" "$base.new" "$base.made"
    # shellcheck disable=SC2086  # the recipe is a command line of words
    $recipe "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
        tail -n 20 "$cache/debootstrap.log" >&2
        fail "debootstrap failed; its log is $cache/debootstrap.log"
    }
    # No daemon may start inside it, and apt's cache is not kept.
    printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
    chmod 0755 "$base.new/usr/sbin/policy-rc.d"
    chroot "$base.new" apt-get clean
    mv "$base.new" "$base"
    echo "$recipe" >"$base.made"
fi

work=$cache/run
step "copying the root to $work"
rm -rf "$work"
cp -a "$base" "$work"
cp "$deb" "$work/tmp/"
name=$(basename "$deb")

in_root() { chroot "$work" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }
# A login shell of an ordinary user, with the PATH /etc/profile gives it.
as_user() { chroot --userspec=nobody:nogroup "$work" env -i HOME=/tmp LC_ALL=C.UTF-8 sh -lc "$1"; }
# Every file and folder but apt's and dpkg's records, caches and logs.
files() {
    (cd "$work" && find . -xdev \( -path ./var/lib/dpkg -o -path ./var/lib/apt -o \
        -path ./var/cache -o -path ./var/log -o -path ./proc -o -path ./sys \) -prune \
        -o -print | LC_ALL=C sort)
}
files >"$cache/before.txt"

step "apt install ./$name"
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y ./$name" \
    >"$cache/install.log" 2>&1 || { cat "$cache/install.log" >&2; fail "apt install failed"; }
grep -q "^0 upgraded, 1 newly installed, 0 to remove" "$cache/install.log" ||
    { cat "$cache/install.log" >&2; fail "apt installed more than the package, or not it"; }
in_root dpkg --verify pelimora || fail "dpkg --verify: files differ from the package"

step "pelimora for an ordinary user: on PATH, uci, man"
found=$(as_user 'command -v pelimora') || fail "pelimora is not on an ordinary user's PATH"
[ "$found" = /usr/games/pelimora ] || fail "pelimora on PATH is $found, not /usr/games/pelimora"
answer=$(as_user 'printf "uci\nquit\n" | pelimora')
echo "$answer" | grep -qx "id name Pelimora .*" || fail "no id name in: $answer"
[ "$(echo "$answer" | tail -n 1)" = uciok ] || fail "uci was not answered with uciok: $answer"
page=$(as_user 'man -w pelimora') || fail "man -w pelimora finds no page"
[ "$page" = /usr/share/man/man6/pelimora.6.gz ] || fail "man -w pelimora gives $page"
as_user 'whatis pelimora' | grep -q "^pelimora (6) *- UCI chess engine$" ||
    fail "whatis does not know pelimora(6)"
warnings=$(as_user 'MANWIDTH=80 man --warnings pelimora 2>&1 >/dev/null')
[ -z "$warnings" ] || fail "man pelimora warns: $warnings"

step "apt remove pelimora"
in_root sh -c "DEBIAN_FRONTEND=noninteractive apt remove -y pelimora" >"$cache/remove.log" 2>&1 ||
    { cat "$cache/remove.log" >&2; fail "apt remove failed"; }
status=$(in_root dpkg-query -W -f '${db:Status-Status}' pelimora 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "after apt remove, dpkg says: $status"
files >"$cache/after.txt"
diff -u "$cache/before.txt" "$cache/after.txt" || fail "apt remove left these (+) or took these (-)"

rm -rf "$work"
step "passed: installed, found, removed without a trace"
