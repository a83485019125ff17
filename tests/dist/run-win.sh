#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# run-win.sh EXE: starts a Windows build of the engine under wine, through
# the relay (build-dist/relay.exe, made by `make dist`) that gives it a
# Windows pipe on standard input. Works as an engine command wherever one
# is taken: tests/dist/run-win.sh dist/pelimora-win64.exe
#
# The wine prefix lives in the build tree (build-dist/wine unless WINEPREFIX
# is set); the first start creates it, and starts that come meanwhile wait.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 EXE" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1")
shift
relay=$root/build-dist/relay.exe
[ -f "$relay" ] || { echo "$0: $relay is missing; run make dist" >&2; exit 2; }

export WINEPREFIX="${WINEPREFIX:-$root/build-dist/wine}"
export WINEDEBUG=-all
# No dialogs offering to install .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
ready=$WINEPREFIX/.pelimora-ready
if [ ! -f "$ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c \
        '[ -f "$1" ] || { wineboot -i && touch "$1"; }' sh "$ready" \
        </dev/null >/dev/null 2>&1
fi

# wine maps the Unix root to drive Z:.
exec wine "$relay" "Z:$(printf '%s' "$exe" | tr / '\\')" "$@"
