#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# run-wasm.sh [WASM [ARGUMENT...]]: runs dist/pelimora.wasm (or WASM) under
# Node through the engine's own host, for the tests that take the engine
# as one program.
root=$(cd "$(dirname "$0")/../.." && pwd)
exec node "$root/web/engine/pelimora.mjs" "${@:-$root/dist/pelimora.wasm}"
