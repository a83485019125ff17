#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Calibration of the strength levels (UCI_LimitStrength, UCI_Elo): matches
of the engine at a level against stockfish at a limited strength, or
against the engine at another level, on a clock kept here, every move
refereed as in games_test.py, and the ratings they give.

    python3 tests/uci/calibrate.py --engine build/pelimora
    python3 tests/uci/calibrate.py --match 1400:sf1400 --match 1200:1400 --games 40 \\
        --engine build/pelimora

A match is LEVEL:sfELO (the engine at UCI_Elo LEVEL against stockfish with
UCI_LimitStrength at UCI_Elo ELO; stockfish 15.1 offers 1350-2850) or
LEVEL:OTHER (the engine at LEVEL against the engine at OTHER). Without
--match it plays the ladder of the README: each level from 1350 up against
stockfish at the same UCI_Elo, and each level below against the level one
step (200) above it, so that the ladder is chained to stockfish's scale:
a level's rating is its opponent's plus the rating difference it scored.

Games alternate colours over the openings below, each played from both
sides. All matches' games share one pool of --jobs at once. It prints each
game as it ends and, at the end, per match the score and rating difference
with its 95 % margin, then the ladder (asked, measured, margin, games) and
the targets: from 1350 up within 75 points of the asked rating, below it
each step of 200 winning 65-85 % against the step below, and monotone.
Not part of make test (make calibrate); the ladder at 10 s + 0.1 s takes
about three quarters of an hour with six games at once.
"""
import math
import sys

sys.dont_write_bytecode = True  # keep the source tree clean

from games_test import (Forfeit, Game, end_engine, engine_points, play_out, run_workers,
                        start_player, task_queue)
from harness import EngineError, Referee, parse_args
from strength import rating

# Short opening lines (two to four plies), each played from both sides.
OPENINGS = [
    ["e2e4", "e7e5"],
    ["d2d4", "d7d5", "c2c4"],
    ["e2e4", "c7c5", "g1f3"],
    ["c2c4", "g8f6"],
    ["e2e4", "e7e6", "d2d4", "d7d5"],
    ["e2e4", "c7c6", "d2d4", "d7d5"],
    ["d2d4", "g8f6", "c2c4", "e7e6"],
    ["d2d4", "g8f6", "c2c4", "g7g6"],
    ["g1f3", "d7d5", "g2g3"],
    ["e2e4", "d7d6", "d2d4", "g8f6"],
    ["e2e4", "e7e5", "g1f3", "b8c6"],
    ["d2d4", "d7d5", "g1f3", "g8f6"],
    ["e2e4", "d7d5", "e4d5", "d8d5"],
    ["c2c4", "e7e5", "b1c3"],
    ["d2d4", "f7f5", "g2g3"],
    ["e2e4", "g7g6", "d2d4", "f8g7"],
    ["b1c3", "d7d5", "e2e4"],
    ["e2e4", "e7e5", "f2f4"],
    ["d2d4", "e7e6", "c2c4", "f8b4"],
    ["e2e4", "b8c6", "d2d4", "d7d5"],
]

# The README's ladder: (level, opponent), opponent "sf" + UCI_Elo or a level.
LADDER = ["1800:sf1800", "1600:sf1600", "1400:sf1400", "1200:1400", "1000:1200", "800:1000"]


def calibrate_options(parser):
    parser.add_argument("--games", type=int, default=100, help="games per match (default 100)")
    parser.add_argument("--tc", default="10+0.1",
                        help="seconds per side plus seconds added per move (default 10+0.1)")
    parser.add_argument("--max-plies", type=int, default=300,
                        help="plies after the opening after which a game is a draw (default 300)")
    parser.add_argument("--jobs", type=int, default=6, help="games at once (default 6)")
    parser.add_argument("--match", action="append", metavar="LEVEL:OPPONENT",
                        help="a match to play, e.g. 1400:sf1400 or 1200:1400 (repeatable; "
                             "default: the ladder %s)" % " ".join(LADDER))
    parser.set_defaults(skill=20, ponder=False, isready_before_go=False)


def parse_match(text):
    level, opponent = text.split(":")
    if opponent.startswith("sf"):
        return int(level), ("sf", int(opponent[2:]))
    return int(level), ("level", int(opponent))


def opponent_name(opponent):
    """("sf", UCI_Elo or None for full strength) or ("level", UCI_Elo) in words."""
    kind, elo = opponent
    if kind == "level":
        return "level %d" % elo
    return "stockfish UCI_Elo %d" % elo if elo else "stockfish at full strength"


def limit(player, elo):
    player.send("setoption name UCI_LimitStrength value true")
    player.send("setoption name UCI_Elo value %d" % elo)


def start_match(args, match):
    """(referee, engine, opponent) for the games of match (level, opponent)."""
    level, (kind, elo) = match
    referee = Referee(args.stockfish)
    engine = start_player(args.engine, "engine", 30.0 * args.slack)
    limit(engine, level)
    if kind == "sf":
        opponent = start_player([args.stockfish], "stockfish", 30.0 * args.slack)
        opponent.send("setoption name Threads value 1")
        opponent.send("setoption name Hash value 16")
    else:
        opponent = start_player(args.engine, "opponent", 30.0 * args.slack)
    if elo:
        limit(opponent, elo)
    return referee, engine, opponent


def play_tasks(args, tasks, out, match_of, game_of, report):
    """Plays tasks from the queue until it gives None, with the players of
    match_of(task) (start_match's), kept while the match stays the same.
    game_of(task, players) makes a task's Game; report(task, game, result,
    reason, forfeit) the ("game", ...) message put on out. A failure puts
    ("fail", text, transcript) and ends the job; ("done",) comes last."""
    players, current = None, None
    try:
        while True:
            task = tasks.get()
            if task is None:
                break
            match = match_of(task)
            if match != current:
                if players:
                    failure = end_engine(players[1], args.slack)
                    close(players)
                    players = None
                    if failure:
                        out.put(("fail", failure, []))
                        return
                players, current = start_match(args, match), match
            game = game_of(task, players)
            try:
                result, reason, forfeit = play_out(game)
            except (Forfeit, EngineError) as e:
                out.put(("fail", "%s, game %d, after %s: %s"
                         % (opponent_name(match[1]), game.number, game.position(), e),
                         players[1].transcript_text().splitlines()[-40:]))
                return
            out.put(report(task, game, result, reason, forfeit))
            # The sessions' logs grow with every game; a new game starts afresh.
            for player in players[1:]:
                player.log = []
        if players:
            failure = end_engine(players[1], args.slack)
            if failure:
                out.put(("fail", failure, []))
    except Exception as e:  # the players did not start, or the referee failed
        out.put(("fail", "worker: %s: %s" % (type(e).__name__, e), []))
    finally:
        close(players)
        out.put(("done",))


def close(players):
    for player in players or ():
        player.close()


def match_game(args, matches, task, players):
    """Game i of match m: colours alternate, each opening from both sides."""
    m, i = task
    referee, engine, opponent = players
    return Game(i + 1, engine, opponent, referee, args, engine_white=i % 2 == 0,
                opening=OPENINGS[(i // 2) % len(OPENINGS)], skill=20)


def match_report(matches, task, game, result, reason, forfeit):
    m, i = task
    points = engine_points(result, game.engine_white)
    summary = ("level %d (%s) vs %s, game %d: %s, %d plies, %s%s"
               % (matches[m][0], "white" if game.engine_white else "black",
                  opponent_name(matches[m][1]), i + 1, result, len(game.moves), reason,
                  " (%s)" % forfeit if forfeit else ""))
    return ("game", m, i, points, summary)


def worker(args, matches, tasks, out):
    """Plays (match, game) tasks; puts ("game", match, game, points,
    summary) or ("fail", text, transcript)."""
    play_tasks(args, tasks, out, lambda task: matches[task[0]],
               lambda task, players: match_game(args, matches, task, players),
               lambda *report: match_report(matches, *report))


def play_matches(args, matches):
    """points[m]: the engine's points of each game of match m."""
    # Interleaved, so that every match advances from the start.
    tasks = task_queue([(m, i) for i in range(args.games) for m in range(len(matches))],
                       args.jobs)
    points = [[] for _ in matches]
    failures = []
    for message in run_workers(worker, lambda job: (args, matches, tasks), args.jobs):
        if message[0] == "fail":
            failures.append(message[1:])
            print("FAIL: " + message[1], flush=True)
        else:
            _, m, _, p, summary = message
            points[m].append(p)
            print(summary, flush=True)
    return points, failures


def ladder(matches, points):
    """{level: (rating, margin, games)} for the levels whose chain reaches
    stockfish's scale."""
    result = {}
    pending = list(range(len(matches)))
    while pending:
        progress = False
        for m in list(pending):
            level, (kind, elo) = matches[m]
            _, diff, margin = rating(points[m])
            if diff is None:
                pending.remove(m)
                continue
            if kind == "sf":
                base, base_margin = elo, 0.0
            elif elo in result:
                base, base_margin, _ = result[elo]
            else:
                continue
            result[level] = (base + diff, math.hypot(margin, base_margin), len(points[m]))
            pending.remove(m)
            progress = True
        if not progress:
            break
    return result


def main():
    args, rest = parse_args(__doc__.splitlines()[0], calibrate_options)
    if rest:
        sys.exit("unknown arguments: %s" % " ".join(rest))
    matches = [parse_match(t) for t in (args.match or LADDER)]
    print("%s: %d games a match at %s, %d at once: %s"
          % (" ".join(args.engine), args.games, args.tc, args.jobs,
             ", ".join("level %d vs %s" % (l, opponent_name(o)) for l, o in matches)),
          flush=True)
    points, failures = play_matches(args, matches)

    print()
    print("| match | games | won, drew, lost | score | rating difference, 95 % margin |")
    print("|---|---|---|---|---|")
    for (level, opponent), p in zip(matches, points):
        if not p:
            continue
        mean, diff, margin = rating(p)
        wins, draws, losses = (p.count(x) for x in (1.0, 0.5, 0.0))
        print("| level %d vs %s | %d | %d, %d, %d | %.1f %% | %s |"
              % (level, opponent_name(opponent), len(p), wins, draws, losses, 100 * mean,
                 "%+.0f ± %.0f" % (diff, margin) if diff is not None else "none"))

    rungs = ladder(matches, [p if p else [0.5] for p in points])
    print()
    print("| asked | measured | 95 % margin | games |")
    print("|---|---|---|---|")
    for level in sorted(rungs):
        r, margin, games = rungs[level]
        print("| %d | %.0f | ± %.0f | %d |" % (level, r, margin, games))

    print()
    ok = True
    for (level, (kind, elo)), p in zip(matches, points):
        if not p:
            continue
        mean, diff, _ = rating(p)
        if kind == "sf" and level >= 1350:
            good = diff is not None and level in rungs and abs(rungs[level][0] - level) <= 75
            print("%s level %d measures within 75 of %d" % ("ok  " if good else "MISS", level,
                                                             level))
        elif kind == "level" and elo - level == 200 and level < 1350:
            good = 0.15 <= mean <= 0.35
            print("%s level %d wins %.0f %% against level %d (its step wins 65-85 %%)"
                  % ("ok  " if good else "MISS", elo, 100 * (1 - mean), level))
        else:
            continue
        ok = ok and good
    levels = sorted(rungs)
    monotone = all(rungs[a][0] < rungs[b][0] for a, b in zip(levels, levels[1:]))
    print("%s the ladder is monotone" % ("ok  " if monotone else "MISS"))
    for failure, transcript in failures:
        print("FAIL: " + failure)
        if transcript:
            print("\n".join(transcript))
    if failures:
        sys.exit(1)
    if not (ok and monotone):
        sys.exit(2)


if __name__ == "__main__":
    main()
