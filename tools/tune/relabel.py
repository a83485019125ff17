#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Scores the positions of a training file again, at another depth.

Reads make_data.py's lines ("FEN;score"), takes every STEP-th from the
first (--step, so that a tenth of them, the ones tune_judge holds out, stays
a tenth), has Stockfish score each at --depth and writes them, in the same
order, with the new score:

    tools/tune/relabel.py build/tune/all.txt --out build/tune/d12.txt --depth 12 --step 4 --jobs 5

The positions keep their order, so that the tuner holds out the same ones
of both files (with --step 4, line i of the output is line 4i of the input,
and the tuner's every tenth line of one is every fortieth of the other).
Each job runs one Stockfish process and takes every JOBS-th position.
"""
import argparse
import os
import subprocess
import sys

from make_data import Engine, score_of


def score_all(fens, depth, stockfish, out_path):
    eng = Engine(stockfish)
    with open(out_path, "w") as out:
        for fen in fens:
            eng.send("position fen " + fen)
            eng.send(f"go depth {depth}")
            score = score_of(eng.until("bestmove"))
            out.write(f"{fen};{'' if score is None else score}\n")
            out.flush()
    eng.send("quit")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("--out", required=True)
    ap.add_argument("--depth", type=int, default=12)
    ap.add_argument("--step", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=5)
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--job", type=int, default=-1, help=argparse.SUPPRESS)
    args = ap.parse_args()
    with open(args.data) as f:
        fens = [line.split(";")[0] for line in f if ";" in line][::args.step]
    if args.job >= 0:
        score_all(fens[args.job::args.jobs], args.depth, args.stockfish, f"{args.out}.{args.job}")
        return
    children = [subprocess.Popen([sys.executable, __file__, *sys.argv[1:], "--job", str(i)])
                for i in range(args.jobs)]
    for c in children:
        c.wait()
    parts = []
    for i in range(args.jobs):
        with open(f"{args.out}.{i}") as f:
            parts.append(f.read().splitlines())
    unscored = 0
    with open(args.out, "w") as whole:
        for k in range(len(fens)):
            line = parts[k % args.jobs][k // args.jobs]
            if line.endswith(";"):
                unscored += 1
            else:
                whole.write(line + "\n")
    if unscored:
        print(f"{unscored} positions without a score left out: the order no longer matches",
              file=sys.stderr)
    for i in range(args.jobs):
        os.remove(f"{args.out}.{i}")
    print(f"{len(fens)} positions scored at depth {args.depth}", file=sys.stderr)


if __name__ == "__main__":
    main()
