#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# run-win.sh EXE: starts a Windows build of the engine under wine, through
# the relay (build-dist/relay.exe, made by `make dist`) that gives it a
# Windows pipe on standard input. Works as an engine command wherever one
# is taken: tests/dist/run-win.sh dist/pelimora-win64.exe
#
# With RELAY=no in the environment the program gets our standard input as
# it is, under plain wine: a Unix pipe there cannot be looked into, and the
# programs' C library reads it ahead (docs/wincrt.md). As an engine
# command: env RELAY=no tests/dist/run-win.sh dist/pelimora-win64.exe
#
# The wine prefix lives in the build tree (build-dist/wine unless WINEPREFIX
# is set); the first start creates it, and starts that come meanwhile wait.
set -eu
relayed=${RELAY:-yes}
[ $# -ge 1 ] || { echo "usage: [RELAY=no] $0 EXE" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$(realpath "$1")
shift
relay=$root/build-dist/relay.exe
[ "$relayed" = no ] || [ -f "$relay" ] || { echo "$0: $relay is missing; run make dist" >&2; exit 2; }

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

[ "$relayed" != no ] || exec wine "$exe" "$@"
# wine maps the Unix root to drive Z:.
exec wine "$relay" "Z:$(printf '%s' "$exe" | tr / '\\')" "$@"
