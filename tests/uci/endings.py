#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whether the strength levels win won games: each level (UCI_LimitStrength
on, UCI_Elo set) takes the winning side against stockfish at full strength,
on a clock kept here, every move refereed as in games_test.py.

    python3 tests/uci/endings.py --engine build/pelimora
    python3 tests/uci/endings.py --levels 800 1000 --suites krk --jobs 3 \\
        --engine build/pelimora
    python3 tests/uci/endings.py --suites plus5 --opponent ladder --engine build/pelimora

With --opponent the other side is stockfish held back (sf1400), the engine
at a level (1000), or each level's opponent of make calibrate (ladder).

Three suites: kqk (king and queen against a bare king, six positions) and
krk (king and rook against a bare king, six positions), where only a mate
within the fifty-move rule counts, and plus5 (twenty positions from games
between levels, where stockfish 15.1 first judged one side five pawns or
more ahead; the level takes that side), played out to the end. In kqk and
krk the level has white in half of the games and black in the other half
(the position mirrored, the other side to move first). Each plus5 game is
played --rounds times (two by default; stockfish's moves vary with its
clock, and so do the level's on a real clock). Per level and suite it
prints the games won, drawn and lost and the median moves to the win, then
the targets: kqk won every time; krk at least 5 of 6 from 1200 up and 3 of
6 below; plus5 lost at most 1 in 20. Not part of make test (make endings);
the whole run takes about an hour with three games at once, half an hour
with five.
"""
import statistics
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

from calibrate import opponent_name, play_tasks
from games_test import Game, engine_points, run_workers, task_queue
from harness import parse_args

# White to move and winning; the bare king stands in the middle, where it
# takes longest to drive to an edge.
KQK = [
    "8/8/8/4k3/8/8/8/3QK3 w - - 0 1",
    "8/8/3k4/8/8/8/8/Q6K w - - 0 1",
    "6Q1/8/8/8/3k4/8/8/K7 w - - 0 1",
    "8/8/8/3k4/8/2K5/8/7Q w - - 0 1",
    "8/8/4k3/8/8/8/1Q6/K7 w - - 0 1",
    "8/2Q5/8/8/4k3/8/8/4K3 w - - 0 1",
]
KRK = [
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
    "8/8/3k4/8/8/8/8/R6K w - - 0 1",
    "7R/8/8/8/3k4/8/8/K7 w - - 0 1",
    "8/8/8/3k4/8/2K5/8/7R w - - 0 1",
    "8/8/4k3/8/8/8/1R6/K7 w - - 0 1",
    "8/2R5/8/8/4k3/8/8/4K3 w - - 0 1",
]
# Positions of games between levels where stockfish 15.1 at depth 10 first
# judged one side 5.00 or more ahead: (stockfish's score for white at depth
# 22 after the moves, the position with white to move, the moves played
# from it). The side ahead is the level's. At depth 22 all but the eighth
# are 5.00 or more; it is 4.75.
PLUS5 = [
    (-627, "rn2kb1r/ppq2pp1/b1p4p/4p3/P3n3/1PPp1N1P/3P1PP1/1RBQKBNR w Kkq - 0 13", ["c3c4"]),
    (708, "3r3k/5Q2/1pn4p/p7/P2P4/2qPP1P1/7P/5R1K w - - 7 40", ["f7g6"]),
    (554, "r3k1nr/p1Q2pp1/1p2p3/1q5p/1B6/P3P3/1P3PPP/2R1K2R w Kkq - 2 20", ["c7d6"]),
    (-829, "8/5R2/3p2r1/1P6/P2pp3/3N1pkp/3K4/8 w - - 0 56", []),
    (524, "1r6/prp1kp1p/6p1/4P3/1p1n3P/1P1BN2P/P2K4/3R1R2 w - - 1 29", []),
    (716, "2r5/1P2n3/6kp/4Q3/7b/8/P4K2/8 w - - 1 56", []),
    (618, "8/7p/p1Rrk1p1/8/PP3r1P/5P2/4KB2/8 w - - 2 35", ["c6d6"]),
    (475, "r1b5/1pp1kp1B/3p4/p5n1/6p1/2P5/P1P3P1/R3K1NR w KQ - 1 21", []),
    (-638, "4rr1k/1p3ppp/3pq3/pN1p4/1n1P1P1n/7P/PPPQBP2/3RK1R1 w - - 11 20", ["g1g3"]),
    (500, "4kb1r/p3p1pp/2p5/1r1b4/1pP2B1P/1K6/PP2BP2/R6R w k - 0 21", []),
    (519, "r3kb1r/1p1nppp1/2pqbn2/p7/3P3p/P1N1BN1P/1PP1BPP1/R1Q2K1R w kq - 0 14", ["e3f4"]),
    (581, "r1b1kb1r/p1p1pppp/1pn1q3/8/3P4/2N1PN2/PPPQ2PP/R3KB1R w KQkq - 0 9", []),
    (-549, "r4rk1/pbpp1pp1/1p3q1p/2n1Pp2/P4P2/1Q4PP/1P1B1K2/R4B1R w - - 0 20", ["e5f6"]),
    (625, "2r2rk1/6p1/1p6/p1p1qP2/P1Pp4/1Q1P4/1P4PR/K6R w - - 4 31", []),
    (-583, "8/8/1p2k3/6Rp/P3r3/5N2/1PP2r2/3K4 w - - 8 38", ["g5g3"]),
    (556, "r3k3/1pp1q2p/1n1p3b/p3n3/P1P3Q1/4PN1P/1P1B1P2/R3K2R w KQq - 1 21", []),
    (545, "1r6/2ppkprp/3b4/8/p1N1bP2/2P1B3/PP3RPP/4R1K1 w - - 6 22", []),
    (540, "r1bq1rk1/pppp1ppp/5n2/n3P3/1b1P1p2/1BN2N2/PPP3PP/R1BQ1RK1 w - - 1 10", []),
    (581, "r2r2k1/pp3pbp/1q5p/3npN2/1P6/P1P2B2/2Q2PPP/R3K2R w KQ - 6 19", []),
    (565, "4k3/ppp3p1/1b2r3/R7/2P1N3/1P1P2B1/P3KP1n/8 w - - 3 34", []),
]
LEVELS = [800, 1000, 1200, 1400, 1600, 1800]
SUITES = ["kqk", "krk", "plus5"]


def mirrored(fen):
    """The position with the colours exchanged and the board turned over,
    white to move: the side that was to move is now black and moves second."""
    board = fen.split()[0]
    rows = [row.swapcase() for row in reversed(board.split("/"))]
    return "/".join(rows) + " w - - 0 1"


def games_of(suite):
    """(fen, moves played from it, level has white) of each game of a suite."""
    if suite == "plus5":
        return [(fen, moves, score > 0) for score, fen, moves in PLUS5]
    positions = KQK if suite == "kqk" else KRK
    # White in the first three, black in the other three.
    half = len(positions) // 2
    return [(fen, [], True) for fen in positions[:half]] + \
        [(mirrored(fen), [], False) for fen in positions[half:]]


def endings_options(parser):
    parser.add_argument("--levels", type=int, nargs="+", default=LEVELS,
                        help="UCI_Elo of the levels to try (default %s)"
                             % " ".join(map(str, LEVELS)))
    parser.add_argument("--suites", nargs="+", choices=SUITES, default=SUITES,
                        help="the suites to play (default all)")
    parser.add_argument("--positions", type=int, nargs="+", metavar="N",
                        help="play only these positions of each suite (numbered from 1)")
    parser.add_argument("--tc", default="10+0.1",
                        help="seconds per side plus seconds added per move (default 10+0.1)")
    parser.add_argument("--max-plies", type=int, default=400,
                        help="plies after which a game is a draw (default 400)")
    parser.add_argument("--jobs", type=int, default=3, help="games at once (default 3)")
    parser.add_argument("--rounds", type=int, default=2,
                        help="times each plus5 game is played (default 2); its target scales "
                             "with it")
    parser.add_argument("--opponent", default="sf", metavar="WHO",
                        help="sf: stockfish at full strength (the default); sfELO: stockfish "
                             "with UCI_LimitStrength at UCI_Elo ELO (1350-2850); ELO: the engine "
                             "at level ELO; ladder: each level's opponent of make calibrate "
                             "(from 1350 up stockfish at the level's UCI_Elo, below it the level "
                             "200 above)")
    parser.set_defaults(ponder=False, isready_before_go=False)


def opponent_of(args, level):
    """("sf", UCI_Elo or None for full strength) or ("level", UCI_Elo)."""
    who = args.opponent
    if who == "ladder":
        return ("sf", level) if level >= 1350 else ("level", level + 200)
    if who == "sf":
        return ("sf", None)
    if who.startswith("sf"):
        return ("sf", int(who[2:]))
    return ("level", int(who))


def ending_game(args, task, players):
    """Game i of a suite, from its position, the level on its side."""
    level, suite, i, _ = task
    referee, engine, opponent = players
    fen, moves, white = games_of(suite)[i]
    return Game(i + 1, engine, opponent, referee, args, engine_white=white,
                opening=moves, skill=20, base="fen " + fen)


def ending_report(args, task, game, result, reason, forfeit):
    level, suite, i, rnd = task
    white = game.engine_white
    points = engine_points(result, white)
    # The level's moves after the given ones; white moves first.
    given = len(games_of(suite)[i][1])
    moves = sum(1 for ply in range(given, len(game.moves)) if (ply % 2 == 0) == white)
    summary = ("level %d %s %d%s (%s) vs %s: %s, %d moves, %s%s"
               % (level, suite, i + 1, " round %d" % (rnd + 1) if suite == "plus5" else "",
                  "white" if white else "black",
                  opponent_name(opponent_of(args, level)), result, moves, reason,
                  " (%s)" % forfeit if forfeit else ""))
    return ("game", level, suite, points, moves, summary)


def worker(args, tasks, out):
    """Plays (level, suite, index, round) tasks, with players kept while the level
    stays the same. Puts ("game", level, suite, points, moves, summary) or
    ("fail", text, transcript)."""
    play_tasks(args, tasks, out, lambda task: (task[0], opponent_of(args, task[0])),
               lambda task, players: ending_game(args, task, players),
               lambda *report: ending_report(args, *report))


def target(level, suite, won, drawn, lost, games):
    """The aim of a suite at a level, and whether it was met."""
    if suite == "kqk":
        return "won every time", won == games
    if suite == "krk":
        need = 5 if level >= 1200 else 3
        return "won at least %d of 6" % need, won * 6 >= need * games
    return "lost at most 1 in 20", lost * 20 <= games


def main():
    args, rest = parse_args(__doc__.splitlines()[0], endings_options)
    if rest:
        sys.exit("unknown arguments: %s" % " ".join(rest))
    print("%s: levels %s, suites %s, at %s against %s, %d at once"
          % (" ".join(args.engine), " ".join(map(str, args.levels)), " ".join(args.suites),
             args.tc, "the ladder's opponents" if args.opponent == "ladder"
             else opponent_name(opponent_of(args, 0)), args.jobs), flush=True)
    tasks = task_queue([(level, suite, i, rnd) for rnd in range(args.rounds)
                        for level in args.levels for suite in args.suites
                        for i in range(len(games_of(suite)))
                        if (rnd == 0 or suite == "plus5")
                        and (not args.positions or i + 1 in args.positions)], args.jobs)
    results = {}  # (level, suite) -> [(points, moves)]
    failures = []
    for message in run_workers(worker, lambda job: (args, tasks), args.jobs):
        if message[0] == "fail":
            failures.append(message[1:])
            print("FAIL: " + message[1], flush=True)
        else:
            _, level, suite, points, moves, summary = message
            results.setdefault((level, suite), []).append((points, moves))
            print(summary, flush=True)

    print()
    print("| level | suite | games | won, drew, lost | median moves to the win | target |")
    print("|---|---|---|---|---|---|")
    ok = True
    for level in args.levels:
        for suite in args.suites:
            games = results.get((level, suite), [])
            if not games:
                continue
            won = sum(1 for p, _ in games if p == 1.0)
            drawn = sum(1 for p, _ in games if p == 0.5)
            lost = len(games) - won - drawn
            wins = [m for p, m in games if p == 1.0]
            aim, met = target(level, suite, won, drawn, lost, len(games))
            ok = ok and met
            print("| %d | %s | %d | %d, %d, %d | %s | %s %s |"
                  % (level, suite, len(games), won, drawn, lost,
                     "%g" % statistics.median(wins) if wins else "-", aim,
                     "(met)" if met else "(MISSED)"))
    for failure, transcript in failures:
        print("FAIL: " + failure)
        if transcript:
            print("\n".join(transcript))
    if failures:
        sys.exit(1)
    if not ok:
        sys.exit(2)


if __name__ == "__main__":
    main()
