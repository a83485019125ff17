#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fresh-root.sh: the README's two commands, `make run` and `make test`, on
# a clean Debian 12 as a new user has it (`make test-fresh` runs it, and
# .ci/run):
#
#   - a Debian 12 (bookworm) root, minbase, made afresh by debootstrap
#     from this machine's Debian mirror, with build-essential, cmake and
#     git installed and nothing else (no recommended packages either);
#   - this machine's network set-up, as a user's machine has its own: its
#     apt sources and the keyrings they name, the apt settings its
#     administrator wrote (/etc/apt/apt.conf{,.d}, files of no package),
#     resolv.conf and hosts, its extra certificate authorities
#     (/usr/local/share/ca-certificates, taken up by update-ca-certificates
#     when the root has it, and by the ca-certificates package when that
#     comes), npm's global and user configuration, and the proxy and npm
#     variables of the environment;
#   - a clone of this repository's HEAD commit in /root/pelimora, where
#     `make run` must answer uci with uciok (end of input is quit), and
#     `make test </dev/null` must pass, installing what it needs itself.
#
# Runs as root (chroot and mounts), on an x86-64 Debian. The root has
# /proc, /dev, /dev/pts, a /dev/shm of its own and /sys mounted (wine and
# Chromium need them); they are unmounted, and what still runs in the root
# ended, on every exit. The root is build-fresh/root, made anew each run
# and deleted after a pass (kept after a failure, to look into); the logs
# stay in build-fresh/. The downloaded packages stay in build-fresh-cache/
# (apt's and debootstrap's, and npm's cache), bound into the root, so that
# the next run downloads less; without them a run downloads everything.
# FRESH_CACHE=DIR keeps them in DIR instead (one that outlives the clone).
# JOBS (the number of jobs of the builds and tests in the root) is passed
# on; `make test-fresh` passes its own.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/install/host-apt.sh
. "$repo/tests/install/host-apt.sh"

if [ $# -ne 0 ]; then
    echo "usage: tests/install/fresh-root.sh (or make test-fresh)" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-root.sh: chroot and mount need root; run it as root (sudo make test-fresh)" >&2
    exit 1
fi
if [ "$(dpkg --print-architecture)" != amd64 ]; then
    echo "fresh-root.sh: the Debian root is amd64, and this machine is not" >&2
    exit 1
fi
if ! command -v debootstrap >/dev/null || [ ! -f /usr/share/keyrings/debian-archive-keyring.gpg ]; then
    echo "fresh-root.sh: needs debootstrap and debian-archive-keyring (apt-get install debootstrap debian-archive-keyring)" >&2
    exit 1
fi

start=$SECONDS
step() { printf '[%4d s] %s\n' $((SECONDS - start)) "$*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$repo/build-fresh
target=$work/root
cache=${FRESH_CACHE:-$repo/build-fresh-cache}
mkdir -p "$cache" && cache=$(cd "$cache" && pwd)
commit=$(git -C "$repo" rev-parse HEAD)

# Mount points under the root, deepest last, from the kernel's table.
mounts_below() {
    awk -v t="$target" '{ p = $5; gsub(/\\040/, " ", p); if (p == t || index(p, t "/") == 1) print p }' \
        /proc/self/mountinfo
}

# What still runs in the root (a wineserver, say), by process id; then
# every mount below it, last mounted first.
release_root() {
    local p pid left tries
    for tries in 1 2 3 4 5 6 7 8 9 10; do
        left=()
        for p in /proc/[0-9]*; do
            if [ "$(readlink "$p/root" 2>/dev/null)" = "$target" ]; then left+=("${p#/proc/}"); fi
        done
        if [ ${#left[@]} -eq 0 ]; then break; fi
        for pid in "${left[@]}"; do
            kill "-$([ "$tries" -le 3 ] && echo TERM || echo KILL)" "$pid" 2>/dev/null || true
        done
        sleep 1
    done
    mounts_below | tac | while read -r p; do
        umount "$p" 2>/dev/null || umount -l "$p" || true
    done
    [ -z "$(mounts_below)" ]
}

on_exit() {
    local status=$?
    release_root || echo "fresh-root.sh: could not unmount all of: $(mounts_below)" >&2
    exit "$status"
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A removal never reaches through a mount into the machine's own files.
remove_root() {
    release_root || fail "still mounted below $target: $(mounts_below)"
    rm -rf --one-file-system "$target"
}

if [ -e "$target" ]; then step "removing the root of the last run"; fi
remove_root
mkdir -p "$work" "$cache/apt" "$cache/debootstrap" "$cache/npm"
rm -f "$work"/*.log
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
    step "note: the tree has changes that are not committed; the test runs commit $commit without them"

mirror=$(host_mirror | head -n 1)
[ -n "$mirror" ] || fail "no Debian 12 mirror in /etc/apt/sources.list{,.d}"
step "debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$target" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    fail "debootstrap failed; its log is $work/debootstrap.log"
}
# No daemon may start inside it.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 0755 "$target/usr/sbin/policy-rc.d"

step "this machine's network set-up: apt sources and settings, certificates, npm"
rm -f "$target/etc/apt/sources.list" "$target"/etc/apt/sources.list.d/*
host_source_files | while read -r f; do cp "$f" "$target$f"; done
host_source_keyrings | while read -r f; do
    if [ ! -e "$target$f" ]; then mkdir -p "$(dirname "$target$f")" && cp "$f" "$target$f"; fi
done
for f in /etc/apt/trusted.gpg /etc/apt/trusted.gpg.d/*; do
    if [ -f "$f" ] && [ ! -e "$target$f" ] && ! dpkg -S "$f" >/dev/null 2>&1; then cp "$f" "$target$f"; fi
done
host_apt_settings | while read -r f; do cp "$f" "$target$f"; done
for f in /etc/resolv.conf /etc/hosts; do
    if [ -f "$f" ]; then rm -f "$target$f" && cp -L "$f" "$target$f"; fi
done
mkdir -p "$target/usr/local/share/ca-certificates"
if [ -d /usr/local/share/ca-certificates ]; then
    cp -a /usr/local/share/ca-certificates/. "$target/usr/local/share/ca-certificates/"
fi
# npm's global configuration goes where Debian's npm reads it (/etc/npmrc)
# and where this machine's npm does; its user configuration is root's.
if command -v npm >/dev/null; then
    global=$(cd / && { npm config get globalconfig 2>/dev/null || true; })
    user=$(cd / && { npm config get userconfig 2>/dev/null || true; })
    if [ -f "$global" ]; then
        cp "$global" "$target/etc/npmrc"
        if [ ! -e "$target$global" ]; then mkdir -p "$(dirname "$target$global")" && cp "$global" "$target$global"; fi
    fi
    if [ -f "$user" ]; then cp "$user" "$target/root/.npmrc"; fi
fi
# The variables of the network: proxies, npm's settings, Node's extra
# certificate authorities.
passed=()
for v in http_proxy https_proxy ftp_proxy no_proxy all_proxy HTTP_PROXY HTTPS_PROXY FTP_PROXY \
    NO_PROXY ALL_PROXY NODE_EXTRA_CA_CERTS COREPACK_NPM_REGISTRY $(compgen -e | grep -i '^npm_config_' || true); do
    if [ -n "${!v+set}" ]; then passed+=("$v=${!v}"); fi
done

mount_in() { mount "$@"; mount --make-private "${@: -1}"; }
mount_in -t proc proc "$target/proc"
mount_in --bind /dev "$target/dev"
mount_in --bind /dev/pts "$target/dev/pts"
mount_in -t tmpfs -o mode=1777,nosuid,nodev shm "$target/dev/shm"
mount_in -t sysfs -o ro,nosuid,nodev,noexec sysfs "$target/sys"
mkdir -p "$target/var/cache/apt/archives" "$target/root/.npm"
mount_in --bind "$cache/apt" "$target/var/cache/apt/archives"
mount_in --bind "$cache/npm" "$target/root/.npm"

in_root() {
    chroot "$target" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 "${passed[@]}" "$@"
}
# Runs a step in the root with its output in build-fresh/NAME.log; on a
# failure, the end of the log and the reason.
logged() {
    local name=$1 why=$2
    shift 2
    in_root "$@" >"$work/$name.log" 2>&1 || {
        tail -n 60 "$work/$name.log" >&2
        fail "$why; the whole log is $work/$name.log"
    }
}

step "apt-get install build-essential cmake git (apt's cache: $(find "$cache/apt" -name '*.deb' | wc -l) packages)"
logged apt "apt-get could not install build-essential, cmake and git" sh -c '
    apt-get update &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends build-essential cmake git
' </dev/null
if [ -x "$target/usr/sbin/update-ca-certificates" ]; then
    logged certificates "update-ca-certificates failed" update-ca-certificates
fi

step "a clone of $commit in /root/pelimora"
git clone --quiet --no-hardlinks "$repo" "$target/root/pelimora"
git -C "$target/root/pelimora" checkout --quiet --detach "$commit"

step "make run, given uci"
logged run "make run failed" sh -c 'cd /root/pelimora && printf "uci\n" | make run'
grep -qx uciok "$work/run.log" || { tail -n 30 "$work/run.log" >&2; fail "make run did not answer uci with uciok"; }
grep -m 1 '^id name ' "$work/run.log"

step "make test </dev/null (JOBS=${JOBS:-its own})"
logged test "make test failed" sh -c "cd /root/pelimora && make test ${JOBS:+JOBS=$JOBS}" </dev/null
grep -E '^[0-9]+% tests passed' "$work/test.log" || true

# Packages that the archive no longer has leave the cache.
in_root apt-get autoclean >/dev/null 2>&1 || true
remove_root
step "passed: make run and make test on a clean Debian 12 (logs in $work)"
