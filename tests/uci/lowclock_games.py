#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Games on a low clock, played as a match manager plays them: 1 s + 0.1 s
per move for each side (--tc 1+0.1, the default; make games-lowclock also
plays 2+0.02 and 1+0.01) against stockfish at a low skill level,
several games at once, every move refereed, every reply clocked from sending
go to reading bestmove with no tolerance. After twenty moves or so the
engine's clock is down to a few increments, where what it keeps back for
the way to the GUI, and how much of the increment it spends, decide
whether the reply comes in time.

    python3 lowclock_games.py --engine build/pelimora
    python3 lowclock_games.py --jobs 2 --engine tests/dist/run-win.sh dist/pelimora-win64.exe

A reply that comes after the engine's clock has run out loses that game on
time, and the other games go on. The run fails when any game was lost on
time, and on everything games_test.py fails on: an illegal move, a missing
bestmove, a line outside the protocol, a crash, an exit status other than 0.
It prints every game as it ends, then the totals and the least time the
engine had left after a reply, over all replies and over those to position
lines of LONG_LINE moves and more; --record FILE adds the first to FILE. The position and the go are sent back to
back, as a GUI that does not confirm positions sends them, so reading the
position line is on the engine's clock; with --isready-before-go the
position is confirmed first, as fastchess and cutechess-cli do. Besides the
short openings of games_test.py there are long ones, whose games read
position lines of 166 and 330 moves from their first reply on. Each job
plays its games with one engine, one stockfish opponent and one referee of
its own, in a process of its own, so that no job's work delays the clocking
of another's.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

from games_test import OPENINGS, engine_points, options, play_at_once
from harness import parse_args

# Clocks (ms) below which the replies are counted on their own: below 1 s
# the 50 ms the engine keeps back are more than 5 % of its clock, and below
# 150 ms, with an increment of 0.1 s, the clock is down to one increment
# above them.
LOW_CLOCKS = [1000, 150]

# Position lines of this many moves and more are counted on their own.
LONG_LINE = 150


def long_opening(pawn_moves):
    """An opening whose game reads a long position line from its first
    reply on: each pair of pawn moves in turn, and between two pairs the
    king's knights going out and back twenty times (80 plies, which leave
    the position as it was). The pawn moves come often enough that the
    fifty-move rule never applies, and the last pair ends the opening."""
    moves = []
    for n, pair in enumerate(pawn_moves):
        if n > 0:
            moves += ["g1f3", "g8f6", "f3g1", "f6g8"] * 20
        moves += pair
    return moves


LONG_OPENINGS = [
    long_opening([("e2e4", "e7e5"), ("d2d3", "d7d6"), ("c2c3", "c7c6")]),
    long_opening([("e2e4", "e7e5"), ("d2d3", "d7d6"), ("c2c3", "c7c6"), ("h2h3", "h7h6"),
                  ("a2a3", "a7a6")]),
]


def lowclock_options(parser):
    options(parser)
    parser.add_argument("--jobs", type=int, default=2, help="games at once (default 2)")
    parser.add_argument("--record", metavar="FILE",
                        help="append the least time left after a reply, the time control "
                             "and the engine to FILE, as one line")
    parser.set_defaults(games=40, tc="1+0.1")


def game_report(game, result, reason, forfeit):
    return (game.summary(result, reason), forfeit, engine_points(result, game.engine_white),
            game.replies, len(game.moves))


def main():
    args, rest = parse_args(__doc__.splitlines()[0], lowclock_options)
    if rest:
        sys.exit("unknown arguments: %s" % " ".join(rest))
    jobs = max(1, min(args.jobs, args.games))
    args.jobs = jobs
    print("%s: %d games at %s against stockfish, %d at once%s"
          % (" ".join(args.engine), args.games, args.tc, jobs,
             ", isready before each go" if args.isready_before_go else ""), flush=True)
    games = score = 0
    lost_on_time = []
    failures = []
    replies = []
    longest = None
    for report in play_at_once(args, game_report, openings=OPENINGS + LONG_OPENINGS):
        if report[0] == "fail":
            failures.append(report[1:])
        else:
            summary, on_time, points, game_replies, plies = report[1:]
            games += 1
            score += points
            replies += game_replies
            least = min((clock - used for clock, used, _ in game_replies), default=None)
            if longest is None or plies > longest[0]:
                longest = (plies, summary)
            print("%s; least left %s" % (summary, "-" if least is None else "%.1f ms" % least),
                  flush=True)
            if on_time:
                lost_on_time.append(summary)
                print("  " + on_time, flush=True)

    print("%d games, engine scored %.1f, lost on time %d" % (games, score, len(lost_on_time)))
    if replies:
        clock, used, _ = min(replies, key=lambda r: r[0] - r[1])
        print("%d replies; least time left after one: %.1f ms (%.1f ms used of %.1f)"
              % (len(replies), clock - used, used, clock))
        if args.record:
            with open(args.record, "a") as f:
                f.write("%.1f at %s: %s\n" % (clock - used, args.tc, " ".join(args.engine)))
        print("  replies begun with less than " + ", ".join(
            "%d ms on the clock: %d" % (low, sum(1 for c, _, _ in replies if c < low))
            for low in LOW_CLOCKS))
        long_replies = [r for r in replies if r[2] >= LONG_LINE]
        if long_replies:
            clock, used, plies = min(long_replies, key=lambda r: r[0] - r[1])
            print("  %d replies to position lines of %d moves and more (up to %d); least time "
                  "left after one: %.1f ms (%.1f ms used of %.1f, %d moves)"
                  % (len(long_replies), LONG_LINE, max(r[2] for r in long_replies),
                     clock - used, used, clock, plies))
    if longest:
        print("longest game: " + longest[1])
    for failure, transcript in failures:
        print("FAIL: " + failure)
        if transcript:
            print("Last lines of the engine's transcript:")
            print("\n".join(transcript))
    if lost_on_time and not failures:
        print("FAIL: %d of %d games lost on time" % (len(lost_on_time), games))
    if failures or lost_on_time or games != args.games:
        sys.exit(1)


if __name__ == "__main__":
    main()
