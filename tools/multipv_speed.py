#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What several lines cost: the depth reached and the nodes per second of
a fixed-time search with MultiPV 1, 3 and 5, on the same positions.

    python3 tools/multipv_speed.py [--engine build/pelimora] [--movetime 10000]
                                   [--lines 1,3,5] [--hash 16]

Each search runs in a fresh engine from an empty table, one at a time, so
run it on an otherwise idle machine: about lines x positions x movetime
(three minutes by default). Prints one table row per position: the last
finished depth and the nodes per second of its last info line, for each
number of lines, then the median nodes per second of each.
"""
import argparse
import re
import statistics
import subprocess
import sys

# The start, Kiwipete, two middlegames, a knight ending, a rook ending.
POSITIONS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/2pb1ppp/2pp1q2/p7/1nP1B3/1P2P3/P2N1PPP/R2QK2R w KQkq - 0 14",
    "4rrk1/2p1b1p1/p1p3q1/4p3/2P2n1p/1P1NR2P/PB3PP1/3R1QK1 b - - 2 24",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 4",
]

INFO = re.compile(r"info depth (\d+)(?: multipv \d+)? time (\d+) nodes (\d+) nps (\d+) ")


def search(engine, fen, lines, movetime, hash_mb):
    """(depth, nodes per second) of the last info line of one search."""
    commands = ("setoption name Hash value %d\nsetoption name MultiPV value %d\n"
                "position fen %s\ngo movetime %d\n" % (hash_mb, lines, fen, movetime))
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    proc.stdin.write(commands)
    proc.stdin.flush()
    last = None
    for line in proc.stdout:
        m = INFO.match(line)
        if m:
            last = m
        elif line.startswith("bestmove"):
            break
    proc.stdin.close()
    proc.wait()
    if last is None:
        sys.exit("no info line from %s for %s" % (engine, fen))
    depth, elapsed, nodes = (int(last.group(i)) for i in (1, 2, 3))
    return depth, nodes * 1000 // max(elapsed, 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default="build/pelimora")
    parser.add_argument("--movetime", type=int, default=10000, help="ms per search")
    parser.add_argument("--lines", default="1,3,5", help="MultiPV values, comma-separated")
    parser.add_argument("--hash", type=int, default=16, help="MB")
    args = parser.parse_args()
    counts = [int(k) for k in args.lines.split(",")]

    print("go movetime %d, Hash %d MB; depth / nodes per second" % (args.movetime, args.hash))
    print()
    print("| position | " + " | ".join("MultiPV %d" % k for k in counts) + " |")
    print("|---|" + "---:|" * len(counts))
    speeds = {k: [] for k in counts}
    for i, fen in enumerate(POSITIONS, 1):
        cells = []
        for k in counts:
            depth, nps = search(args.engine, fen, k, args.movetime, args.hash)
            speeds[k].append(nps)
            cells.append("%d / %d" % (depth, nps))
        print("| P%d | %s |" % (i, " | ".join(cells)), flush=True)
    print("| median nps | " + " | ".join("%d" % statistics.median(speeds[k]) for k in counts)
          + " |")
    print()
    for i, fen in enumerate(POSITIONS, 1):
        print("P%d: %s" % (i, fen))


if __name__ == "__main__":
    main()
