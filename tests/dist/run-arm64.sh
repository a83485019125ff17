#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# run-arm64.sh PROGRAM: starts the AArch64 build of the engine, under qemu's
# user-mode emulator on a machine of another kind (Debian: qemu-user-static
# or qemu-user). Works as an engine command wherever one is taken:
# tests/dist/run-arm64.sh dist/pelimora-linux-arm64
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM" >&2; exit 2; }
case $(uname -m) in
    aarch64 | arm64) exec "$@" ;;
esac
for qemu in qemu-aarch64-static qemu-aarch64; do
    if command -v "$qemu" >/dev/null 2>&1; then
        exec "$qemu" "$@"
    fi
done
echo "$0: qemu-aarch64-static or qemu-aarch64 is needed (Debian: qemu-user-static or qemu-user)" >&2
exit 2
