#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints how long each program takes to read a position line: the time
from sending "position startpos moves ..." to the readyok of the isready
sent right behind it, for lines of 0, 40, 100 and 200 plies (the knights
going out and back). The median of --repeat tries; a figure to look at,
not a test.

    python3 tests/dist/read_times.py                  # build/pelimora, win64 under wine
    python3 tests/dist/read_times.py --program win32=dist/pelimora-win32.exe

A program ending in .exe runs under wine through tests/dist/run-win.sh.
"""
import argparse
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "uci"))
from engine import Engine  # noqa: E402

PLIES = [0, 40, 100, 200]
KNIGHTS = ["g1f3", "g8f6", "f3g1", "f6g8"]


def position_line(plies):
    return " ".join(["position startpos moves"] + [KNIGHTS[i % 4] for i in range(plies)]) + "\n"


def command(path):
    if path.endswith(".exe"):
        return [os.path.join(HERE, "run-win.sh"), path]
    return [path]


def read_times(path, repeat):
    """Median milliseconds for each entry of PLIES."""
    with Engine(command(path)) as eng:
        eng.send("uci")
        eng.expect("uciok", 60.0)
        times = []
        for plies in PLIES:
            data = (position_line(plies) + "isready\n").encode()
            tries = []
            for _ in range(repeat):
                start = time.monotonic()
                eng.send_raw(data)
                eng.expect("readyok", 30.0)
                tries.append((time.monotonic() - start) * 1000)
            times.append(statistics.median(tries))
        return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", action="append", metavar="NAME=PATH",
                        help="a program to measure (default: build/pelimora and "
                             "dist/pelimora-win64.exe)")
    parser.add_argument("--repeat", type=int, default=21, help="tries per line (default 21)")
    args = parser.parse_args()
    programs = args.program or ["build/pelimora=build/pelimora",
                                "win64 under wine=dist/pelimora-win64.exe"]
    columns = []
    for entry in programs:
        name, _, path = entry.rpartition("=")
        columns.append((name or path, read_times(os.path.join(ROOT, path), args.repeat)))

    print("| plies in the line | bytes | " + " | ".join(name for name, _ in columns) + " |")
    print("|---:|---:|" + "---:|" * len(columns))
    for row, plies in enumerate(PLIES):
        cells = ["%.1f ms" % times[row] for _, times in columns]
        print("| %d | %d | %s |" % (plies, len(position_line(plies)), " | ".join(cells)))


if __name__ == "__main__":
    main()
