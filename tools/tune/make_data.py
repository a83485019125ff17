#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Training positions for the judging evaluation.

Stockfish plays games against itself at random skill levels (each side its
own level from 0 to 20, a few thousand nodes a move), so that the games hold
all kinds of positions, balanced ones and ones where a side is far ahead.
About half the positions after the first six plies are scored by Stockfish
at a fixed depth; a position is kept when the side to move is not in check
and Stockfish's best move is neither a capture nor a promotion (a quiet
position, one the evaluation itself has to judge). Each kept line is

    FEN;score

the score in centipawns from the side to move's point of view (a mate is
written as +-3000).

    tools/tune/make_data.py --out build/tune/data.txt --minutes 30 --jobs 5

With --uneven, one side (either, at random) plays at a level from 0 to 5 and
the other from 15 to 20, so that more of the positions have a side far
ahead; --seed sets the games apart from another run's.

Each job runs one Stockfish process; the games are seeded by job and game
number, so a run is repeatable up to the searches' timing.
"""
import argparse
import os
import random
import subprocess
import sys
import time

MATE_SCORE = 3000


def score_of(lines):
    """The score of a search's last line with one, from its info lines and
    the side to move's point of view (a mate as +-MATE_SCORE), or None."""
    score = None
    for line in lines:
        t = line.split()
        if t and t[0] == "info" and "score" in t and "pv" in t:
            i = t.index("score")
            if t[i + 1] == "cp":
                score = int(t[i + 2])
            elif t[i + 1] == "mate":
                score = MATE_SCORE if int(t[i + 2]) > 0 else -MATE_SCORE
    return score


class Engine:
    def __init__(self, command):
        self.p = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.ready()

    def send(self, line):
        self.p.stdin.write(line + "\n")

    def until(self, word):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(word):
                return lines

    def ready(self):
        self.send("isready")
        self.until("readyok")

    def go(self, moves, words):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("go " + words)
        lines = self.until("bestmove")
        return lines[-1].split()[1], score_of(lines)

    def board(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.send("d")
        lines = self.until("Checkers")
        fen = next(l[5:] for l in lines if l.startswith("Fen: "))
        checkers = lines[-1].split(":", 1)[1].strip()
        return fen, checkers != ""


def quiet(fen, move):
    """The move neither captures (en passant included) nor promotes."""
    if len(move) == 5:
        return False
    rows = fen.split()[0].split("/")
    f, r = ord(move[2]) - 97, int(move[3])
    row = rows[8 - r]
    col = 0
    for ch in row:
        if ch.isdigit():
            col += int(ch)
            continue
        if col == f:
            return False
        col += 1
    ep = fen.split()[3]
    if ep == move[2:4]:
        ff, fr = ord(move[0]) - 97, int(move[1])
        col = 0
        for ch in rows[8 - fr]:
            if ch.isdigit():
                col += int(ch)
                continue
            if col == ff and ch in "Pp":
                return False
            col += 1
    return True


def job(index, args):
    rng = random.Random(1000 + index + 100 * args.seed)
    eng = Engine(args.stockfish)
    out = open(f"{args.out}.{index}", "a")
    deadline = time.time() + args.minutes * 60
    games = 0
    while time.time() < deadline:
        skill = [rng.randint(0, 20), rng.randint(0, 20)]
        if args.uneven:
            skill = [rng.randint(0, 5), rng.randint(15, 20)]
            if rng.random() < 0.5:
                skill.reverse()
        eng.send("ucinewgame")
        moves = []
        decided = 0
        for ply in range(args.max_plies):
            if ply >= 6 and rng.random() < args.sample:
                fen, check = eng.board(moves)
                eng.send("setoption name Skill Level value 20")
                best, score = eng.go(moves, f"depth {args.depth}")
                if best == "(none)":
                    break
                if not check and score is not None and quiet(fen, best):
                    out.write(f"{fen};{score}\n")
                if score is not None and abs(score) >= MATE_SCORE:
                    decided += 1
                    if decided >= 3:
                        break
            eng.send(f"setoption name Skill Level value {skill[ply % 2]}")
            best, _ = eng.go(moves, f"nodes {args.nodes}")
            if best == "(none)":
                break
            moves.append(best)
        games += 1
        out.flush()
    out.close()
    eng.send("quit")
    print(f"job {index}: {games} games", file=sys.stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default="build/tune/data.txt")
    ap.add_argument("--minutes", type=float, default=30)
    ap.add_argument("--jobs", type=int, default=5)
    ap.add_argument("--depth", type=int, default=9)
    ap.add_argument("--nodes", type=int, default=3000)
    ap.add_argument("--sample", type=float, default=0.5)
    ap.add_argument("--max-plies", type=int, default=240)
    ap.add_argument("--uneven", action="store_true")
    ap.add_argument("--seed", type=int, default=0)
    ap.add_argument("--stockfish", default="/usr/games/stockfish")
    ap.add_argument("--job", type=int, default=-1, help=argparse.SUPPRESS)
    args = ap.parse_args()
    if args.job >= 0:
        job(args.job, args)
        return
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    children = [subprocess.Popen([sys.executable, __file__, *sys.argv[1:], "--job", str(i)])
                for i in range(args.jobs)]
    for c in children:
        c.wait()
    with open(args.out, "w") as whole:
        for i in range(args.jobs):
            part = f"{args.out}.{i}"
            with open(part) as f:
                whole.write(f.read())
            os.remove(part)


if __name__ == "__main__":
    main()
