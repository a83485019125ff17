#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make-deb.sh: the Debian packages of the Linux release programs, with
# Debian's own tools (dpkg-deb, strip from binutils, gzip). `make dist`
# runs it after the programs are built:
#
#     packaging/make-deb.sh VERSION DIST ARCH...
#
# writes DIST/pelimora_VERSION_ARCH.deb for each Debian architecture
# (amd64, i386, arm64) from DIST/pelimora-linux-x64, -x86 or -arm64. Each
# package installs the program as /usr/games/pelimora, stripped as Debian
# ships programs (the same build, same build id: strip only drops the
# symbols), the manual page as /usr/share/man/man6/pelimora.6.gz, and the
# copyright file and changelog in /usr/share/doc/pelimora. The programs are
# static, so the packages depend on nothing.
#
# Two runs on the same programs give the same bytes: every file and
# folder dates from SOURCE_DATE_EPOCH (the commit's time, which the
# Makefile sets), the archives name root as owner, gzip keeps no name or
# time, and xz compresses in one thread.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -lt 3 ] || [ -z "$1" ]; then
    echo "usage: packaging/make-deb.sh VERSION DIST ARCH..." >&2
    exit 2
fi
version=$1
dist=$2
shift 2

# The maker of the packages, in their control file and changelog.
maintainer=${DEB_MAINTAINER:-Oren Castavel <oren.castavel@pelimora.invalid>}
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)}
if [ -z "$epoch" ]; then
    echo "make-deb.sh: no SOURCE_DATE_EPOCH and no git history to take the time from" >&2
    exit 2
fi
umask 022

for arch in "$@"; do
    case $arch in
        amd64) program=pelimora-linux-x64 strip=x86_64-linux-gnu-strip ;;
        i386) program=pelimora-linux-x86 strip=i686-linux-gnu-strip ;;
        arm64) program=pelimora-linux-arm64 strip=aarch64-linux-gnu-strip ;;
        *) echo "make-deb.sh: no release program for the architecture $arch" >&2; exit 2 ;;
    esac
    # From binutils for that target, which its cross compiler brings.
    command -v "$strip" >/dev/null || { echo "make-deb.sh: $strip is missing" >&2; exit 1; }
    deb=$dist/pelimora_${version}_${arch}.deb
    stage=$root/build-dist/deb/$arch
    rm -rf "$stage"
    mkdir -p "$stage/DEBIAN" "$stage/usr/games" "$stage/usr/share/man/man6" \
        "$stage/usr/share/doc/pelimora" "$stage/usr/share/lintian/overrides"

    # The same strip as Debian's own packages get: no symbols, no
    # compiler version notes.
    "$strip" --remove-section=.comment --remove-section=.note \
        -o "$stage/usr/games/pelimora" "$dist/$program"
    chmod 0755 "$stage/usr/games/pelimora"
    gzip -9n <"$root/man/pelimora.6" >"$stage/usr/share/man/man6/pelimora.6.gz"
    cp "$root/packaging/copyright" "$stage/usr/share/doc/pelimora/copyright"
    # A package made here, by the makers of the program, is a native one:
    # its one changelog is changelog.gz.
    {
        echo "pelimora ($version) unstable; urgency=medium"
        echo
        echo "  * Pelimora $version, from the release programs of make dist."
        echo
        echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$epoch")"
    } | gzip -9n >"$stage/usr/share/doc/pelimora/changelog.gz"
    # lintian takes a static program for a mistake; this one is meant to be.
    cp "$root/packaging/lintian-overrides" "$stage/usr/share/lintian/overrides/pelimora"
    chmod 0644 "$stage/usr/share/man/man6/pelimora.6.gz" \
        "$stage/usr/share/doc/pelimora/copyright" "$stage/usr/share/doc/pelimora/changelog.gz" \
        "$stage/usr/share/lintian/overrides/pelimora"

    # dpkg's own measure: each file in whole KiB, and one for each folder.
    size=0
    while IFS= read -r bytes; do
        size=$((size + (bytes + 1023) / 1024))
    done < <(find "$stage/usr" -type f -printf '%s\n')
    size=$((size + $(find "$stage/usr" -type d | wc -l)))

    cat >"$stage/DEBIAN/control" <<EOF
Package: pelimora
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Suggests: polyglot, xboard | scid
Section: games
Priority: optional
Description: UCI chess engine
 Pelimora is a small classical chess engine: bitboards, a hand-written
 evaluation and a single-threaded alpha-beta search with a transposition
 table.
 .
 It has no user interface of its own. A chess GUI (xboard through
 polyglot, scid, cutechess) or a match manager starts /usr/games/pelimora
 and plays through it, speaking the Universal Chess Interface (UCI) on its
 standard input and output.
 .
 The program is statically linked and needs no other package.
EOF
    (cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
    chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

    find "$stage" -exec touch -h -d "@$epoch" {} +
    SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --threads-max=1 \
        --build "$stage" "$deb.new" >/dev/null
    mv -f "$deb.new" "$deb"
    echo "$deb"
done
