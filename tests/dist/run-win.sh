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
#
# Wine starts a program through its start.exe, and now and then, with other
# programs running in the same prefix, that fails before the program runs
# ("ShellExecuteEx failed: Internal error"). The relay creates a file of
# ours first thing, before it reads any input; a start after which that
# file is missing never ran, and is made again, up to START_TRIES times.
# start.exe writes its message about such a start to standard output,
# where it is no line of the engine's: a filter takes those lines out.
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
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
START_TRIES=${START_TRIES:-5}
marks=$(mktemp -d "${TMPDIR:-/tmp}/pelimora-relay.XXXXXX")
started=$marks/started
export PELIMORA_RELAY_STARTED="$(windows_path "$started")"
# A job in the background reads /dev/null unless told otherwise.
exec 3<&0
out=$marks/out
mkfifo "$out"
tries=0
while :; do
    tries=$((tries + 1))
    # The message's lines: "Application could not be started, ...",
    # "ShellExecuteEx failed: ..." and an empty line after it.
    sed -u -e '/^Application could not be started, or no application associated with the specified file\.\r\{0,1\}$/d' \
        -e '/^ShellExecuteEx failed: /{' -e 'N' -e 's/^ShellExecuteEx failed: [^\n]*\n\r\{0,1\}$//' \
        -e 't blank' -e 's/^ShellExecuteEx failed: [^\n]*\n//' -e 'b' -e ':blank' -e 'd' -e '}' \
        <"$out" 3<&- &
    filter=$!
    wine "$relay" "$(windows_path "$exe")" "$@" <&3 3<&- >"$out" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' HUP INT TERM
    # A signal ends the wait early; the program's status comes once it ends.
    while :; do
        status=0
        wait "$pid" || status=$?
        kill -0 "$pid" 2>/dev/null || break
    done
    trap - HUP INT TERM
    wait "$filter" || true
    if [ -e "$started" ] || [ "$tries" -ge "$START_TRIES" ]; then
        break
    fi
    echo "$0: wine did not start the relay (status $status); starting it again" >&2
    sleep 1
done
rm -rf "$marks"
exit "$status"
