#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed of the WebAssembly program under Node beside the native one: bench
on its positions at its depth, the two taking turns, ROUNDS times each; the
best nodes per second of each (the least disturbed run on a shared
machine) and their ratio. The two must count the same nodes.

    tests/dist/wasm_speed.py [--native build/bench] [--wasm build-dist/wasm/bench.wasm]
                             [--rounds 5] [--depth 9]

Prints figures only; no limit is checked.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def bench(command):
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    nodes = int(re.search(r"Nodes searched: (\d+)", out).group(1))
    nps = int(re.search(r"Nodes/second: (\d+)", out).group(1))
    return nodes, nps


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--wasm", default=os.path.join(ROOT, "build-dist", "wasm", "bench.wasm"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--depth", type=int, default=9)
    args = parser.parse_args()

    runs = {
        "native": [args.native, str(args.depth)],
        "wasm": ["node", os.path.join(ROOT, "web", "engine", "pelimora.mjs"), args.wasm,
                 str(args.depth)],
    }
    best = {name: 0 for name in runs}
    counted = {}
    for _ in range(args.rounds):
        for name, command in runs.items():
            nodes, nps = bench(command)
            counted.setdefault(name, nodes)
            if nodes != counted[name]:
                sys.exit("%s counted %d nodes, then %d" % (name, counted[name], nodes))
            best[name] = max(best[name], nps)
    if counted["native"] != counted["wasm"]:
        sys.exit("the two search differently: %d nodes native, %d in wasm"
                 % (counted["native"], counted["wasm"]))
    print("bench depth %d, %d nodes; best of %d runs each" % (args.depth, counted["wasm"],
                                                              args.rounds))
    print("  native %s: %9d nps" % (os.path.relpath(args.native, ROOT), best["native"]))
    print("  wasm   %s under Node %s: %9d nps" % (
        os.path.relpath(args.wasm, ROOT),
        subprocess.run(["node", "--version"], capture_output=True, text=True).stdout.strip(),
        best["wasm"]))
    print("  wasm / native: %.2f" % (best["wasm"] / best["native"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
