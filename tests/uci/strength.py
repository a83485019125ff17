#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A match against stockfish at a limited strength, for the strength figure
of the README: the engine against stockfish with UCI_LimitStrength on and
UCI_Elo set, on a clock kept here, several games at once, every move
refereed as in games_test.py.

    python3 tests/uci/strength.py --engine build/pelimora
    python3 tests/uci/strength.py --games 100 --tc 10+0.1 --elo 2000 --jobs 4 \\
        --engine build/pelimora

Colours alternate and each of the short opening lines of games_test.py is
played from both sides in turn. It prints every game as it ends, then the
wins, draws and losses, the score and the rating difference it implies with
its 95 % margin. A game the engine loses on time counts as lost and is
named; a rule the engine breaks (an illegal move, a line outside the
protocol, a crash) ends the run with a failure. Not part of make test: 100
games at 10 s + 0.1 s take about a quarter of an hour with four at once.
"""
import math
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

from games_test import engine_points, options, play_at_once
from harness import parse_args


def strength_options(parser):
    options(parser)
    parser.add_argument("--elo", type=int, default=2000,
                        help="stockfish's UCI_Elo (default 2000; stockfish 15.1 takes 1350-2850)")
    parser.add_argument("--jobs", type=int, default=4, help="games at once (default 4)")
    # With UCI_LimitStrength on, stockfish plays at UCI_Elo whatever its
    # Skill Level; the games set level 20, its default.
    parser.set_defaults(games=100, tc="10+0.1", skill=20)


def limit_strength(args):
    """Sets up a job's stockfish: UCI_LimitStrength on, UCI_Elo args.elo."""
    def prepare(opponent):
        opponent.send("setoption name UCI_LimitStrength value true")
        opponent.send("setoption name UCI_Elo value %d" % args.elo)
    return prepare


def game_report(game, result, reason, forfeit):
    if forfeit:
        reason = "%s (%s)" % (reason, forfeit)
    summary = game.summary(result, reason).replace(
        "skill %d" % game.skill, "UCI_Elo %d" % game.args.elo)
    return summary, engine_points(result, game.engine_white), forfeit is not None


def rating(points):
    """(score, rating difference, its 95 % margin) of a list of game points
    (1, 0.5, 0): the difference is the logistic one of the mean score, the
    margin that of the mean's 95 % interval (1.96 standard errors of the
    games' own spread). None for a difference where the score is 0 or 1."""
    n = len(points)
    mean = sum(points) / n
    variance = sum((p - mean) ** 2 for p in points) / n

    def elo(s):
        return -400.0 * math.log10(1.0 / s - 1.0) if 0.0 < s < 1.0 else None

    diff = elo(mean)
    margin = None
    if diff is not None:
        half = 1.96 * math.sqrt(variance / n)
        low, high = elo(max(mean - half, 1e-6)), elo(min(mean + half, 1 - 1e-6))
        margin = (high - low) / 2.0
    return mean, diff, margin


def main():
    args, rest = parse_args(__doc__.splitlines()[0], strength_options)
    if rest:
        sys.exit("unknown arguments: %s" % " ".join(rest))
    args.jobs = max(1, min(args.jobs, args.games))
    print("%s: %d games at %s against stockfish with UCI_Elo %d, %d at once"
          % (" ".join(args.engine), args.games, args.tc, args.elo, args.jobs), flush=True)
    points = []
    on_time = []
    failures = []
    for report in play_at_once(args, game_report, prepare=limit_strength(args)):
        if report[0] == "fail":
            failures.append(report[1:])
        else:
            summary, score, lost_on_time = report[1:]
            points.append(score)
            if lost_on_time:
                on_time.append(summary)
            print(summary, flush=True)

    for failure, transcript in failures:
        print("FAIL: " + failure)
        if transcript:
            print("Last lines of the engine's transcript:")
            print("\n".join(transcript))
    if not points:
        sys.exit(1)
    wins, draws, losses = (points.count(p) for p in (1.0, 0.5, 0.0))
    mean, diff, margin = rating(points)
    print("%d games: +%d =%d -%d, score %.1f of %d (%.1f %%), lost on time %d"
          % (len(points), wins, draws, losses, sum(points), len(points), 100 * mean,
             len(on_time)))
    if diff is None:
        print("rating difference: none can be given for a score of %.0f %%" % (100 * mean))
    else:
        print("rating difference to stockfish at UCI_Elo %d: %+.0f +/- %.0f (95 %%)"
              % (args.elo, diff + 0.0, margin))
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
