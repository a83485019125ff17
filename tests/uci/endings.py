#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whether the strength levels win won games: each level (UCI_LimitStrength
on, UCI_Elo set) takes the winning side against stockfish at full strength,
on a clock kept here, every move refereed as in games_test.py.

    python3 tests/uci/endings.py --engine build/pelimora
    python3 tests/uci/endings.py --levels 800 1000 --suites krk --jobs 3 \\
        --engine build/pelimora

Three suites: kqk (king and queen against a bare king, six positions) and
krk (king and rook against a bare king, six positions), where only a mate
within the fifty-move rule counts, and plus5 (twenty positions a few moves
into the game, a rook or two minor pieces up, which stockfish 15.1 at depth
16 judges +4.8 to +5.8 for the level's side), played out to the end. The
level has white in half of the games and black in the other half (the
position mirrored, the other side to move first). Per level and suite it
prints the games won, drawn and lost and the median moves to the win, then
the targets: kqk won every time; krk at least 5 of 6 from 1200 up and 3 of
6 below; plus5 lost at most 1 of 20. Not part of make test (make endings);
the whole run takes about an hour with three games at once.
"""
import multiprocessing
import statistics
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

from games_test import Forfeit, Game, TimeForfeit, end_engine, engine_points, start_player
from harness import EngineError, Referee, parse_args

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
# White to move. (stockfish's score for white at depth 16, the position)
PLUS5 = [
    (518, "r1bqkb1r/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"),
    (536, "r1bqkb1r/ppp1pppp/2n5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3"),
    (537, "r1bqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R w KQkq - 2 3"),
    (539, "r1bqkb1r/pppppppp/5n2/8/2P5/8/PP1PPPPP/RNBQKBNR w KQkq - 1 2"),
    (550, "r1bqkb1r/pppp1ppp/4pn2/8/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 3"),
    (569, "r1bqkb1r/pppppp1p/5np1/8/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 0 3"),
    (572, "r1bqkbn1/ppp1pppp/2n5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQq - 0 3"),
    (573, "1nbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQk - 0 2"),
    (577, "1nbqkb1r/pppppp1p/5np1/8/2PP4/8/PP2PPPP/RNBQKBNR w KQk - 0 3"),
    (579, "r1bqkb1r/ppp1pppp/3p1n2/8/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 1 3"),
    (-560, "rnbqkb1r/ppp1pppp/3p1n2/8/3PP3/8/PPP2PPP/R1BQKB1R w KQkq - 1 3"),
    (-556, "rnbqk1nr/pppp1ppp/4p3/8/1bPP4/8/PP2PPPP/1NBQKBNR w Kkq - 1 3"),
    (-553, "r1bqkbnr/ppp1pppp/2n5/3p4/3PP3/8/PPP2PPP/RNBQKBN1 w Qkq - 0 3"),
    (-549, "rnbqkb1r/ppp1pppp/3p1n2/8/3PP3/8/PPP2PPP/RNBQKBN1 w Qkq - 1 3"),
    (-539, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB2 w Qkq - 2 3"),
    (-536, "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/1NBQKBNR w Kkq - 0 3"),
    (-525, "r1bqkbnr/ppp1pppp/2n5/3p4/3PP3/8/PPP2PPP/1NBQKBNR w Kkq - 0 3"),
    (-502, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/1NBQKB1R w Kkq - 2 3"),
    (-488, "rnb1kbnr/ppp1pppp/8/3q4/8/8/PPPP1PPP/1NBQKBNR w Kkq - 0 3"),
    (-479, "rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/R1BQKB1R w KQkq - 2 3"),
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
    """(fen, level has white) of each game of a suite."""
    if suite == "plus5":
        return [(fen, score > 0) for score, fen in PLUS5]
    positions = KQK if suite == "kqk" else KRK
    # White in the first three, black in the other three.
    half = len(positions) // 2
    return [(fen, True) for fen in positions[:half]] + \
        [(mirrored(fen), False) for fen in positions[half:]]


def endings_options(parser):
    parser.add_argument("--levels", type=int, nargs="+", default=LEVELS,
                        help="UCI_Elo of the levels to try (default %s)"
                             % " ".join(map(str, LEVELS)))
    parser.add_argument("--suites", nargs="+", choices=SUITES, default=SUITES,
                        help="the suites to play (default all)")
    parser.add_argument("--tc", default="10+0.1",
                        help="seconds per side plus seconds added per move (default 10+0.1)")
    parser.add_argument("--max-plies", type=int, default=400,
                        help="plies after which a game is a draw (default 400)")
    parser.add_argument("--jobs", type=int, default=3, help="games at once (default 3)")
    parser.set_defaults(ponder=False, isready_before_go=False)


def start_players(args, level):
    referee = Referee(args.stockfish)
    engine = start_player(args.engine, "engine", 30.0 * args.slack)
    engine.send("setoption name UCI_LimitStrength value true")
    engine.send("setoption name UCI_Elo value %d" % level)
    opponent = start_player([args.stockfish], "stockfish", 30.0 * args.slack)
    opponent.send("setoption name Threads value 1")
    opponent.send("setoption name Hash value 16")
    return referee, engine, opponent


def worker(args, tasks, out):
    """Plays (level, suite, index) tasks until the queue gives None, with
    players kept while the level stays the same. Puts ("game", level, suite,
    points, moves, summary) or ("fail", text, transcript)."""
    players, current = None, None
    try:
        while True:
            task = tasks.get()
            if task is None:
                break
            level, suite, i = task
            if level != current:
                if players:
                    failure = end_engine(players[1], args.slack)
                    for p in players:
                        p.close()
                    players = None
                    if failure:
                        out.put(("fail", failure, []))
                        return
                players, current = start_players(args, level), level
            referee, engine, opponent = players
            fen, white = games_of(suite)[i]
            game = Game(i + 1, engine, opponent, referee, args, engine_white=white, opening=[],
                        skill=20, base="fen " + fen)
            forfeit = None
            try:
                result, reason = game.play()
            except TimeForfeit as e:
                result = "0-1" if white else "1-0"
                reason, forfeit = "engine lost on time", str(e)
            except (Forfeit, EngineError) as e:
                out.put(("fail", "level %d %s game %d, after %s: %s"
                         % (level, suite, i + 1, game.position(), e),
                         engine.transcript_text().splitlines()[-40:]))
                return
            points = engine_points(result, white)
            # The level's moves: it moves first as white, second as black.
            moves = (len(game.moves) + (1 if white else 0)) // 2
            summary = ("level %d %s %d (%s): %s, %d moves, %s%s"
                       % (level, suite, i + 1, "white" if white else "black", result, moves,
                          reason, " (%s)" % forfeit if forfeit else ""))
            out.put(("game", level, suite, points, moves, summary))
            for player in (engine, opponent):
                player.log = []
        if players:
            failure = end_engine(players[1], args.slack)
            if failure:
                out.put(("fail", failure, []))
    except Exception as e:  # the players did not start, or the referee failed
        out.put(("fail", "worker: %s: %s" % (type(e).__name__, e), []))
    finally:
        for p in players or ():
            p.close()
        out.put(("done",))


def target(level, suite, won, drawn, lost, games):
    """The aim of a suite at a level, and whether it was met."""
    if suite == "kqk":
        return "won every time", won == games
    if suite == "krk":
        need = 5 if level >= 1200 else 3
        return "won at least %d of 6" % need, won * 6 >= need * games
    return "lost at most 1 of 20", lost * 20 <= games


def main():
    args, rest = parse_args(__doc__.splitlines()[0], endings_options)
    if rest:
        sys.exit("unknown arguments: %s" % " ".join(rest))
    print("%s: levels %s, suites %s, at %s against stockfish at full strength, %d at once"
          % (" ".join(args.engine), " ".join(map(str, args.levels)), " ".join(args.suites),
             args.tc, args.jobs), flush=True)
    tasks = multiprocessing.Queue()
    for level in args.levels:
        for suite in args.suites:
            for i in range(len(games_of(suite))):
                tasks.put((level, suite, i))
    for _ in range(args.jobs):
        tasks.put(None)
    out = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=worker, args=(args, tasks, out))
               for _ in range(args.jobs)]
    for w in workers:
        w.start()
    results = {}  # (level, suite) -> [(points, moves)]
    failures = []
    running = len(workers)
    while running:
        message = out.get()
        if message[0] == "done":
            running -= 1
        elif message[0] == "fail":
            failures.append(message[1:])
            print("FAIL: " + message[1], flush=True)
        else:
            _, level, suite, points, moves, summary = message
            results.setdefault((level, suite), []).append((points, moves))
            print(summary, flush=True)
    for w in workers:
        w.join()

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
