#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Complete games between the engine and stockfish at a low skill level,
on a real clock kept here, with every move checked by a referee (a second
stockfish process, "go perft 1").

    python3 games_test.py --engine build/pelimora
    python3 games_test.py --games 20 --tc 60+0.6 --engine wine build/pelimora.exe
    python3 games_test.py --ponder --engine build/pelimora
    python3 games_test.py --setoption UCI_LimitStrength=true --setoption UCI_Elo=1400 ...

With --ponder both players ponder as under a match manager: after each
bestmove with a ponder move the player searches the expected reply with
"go ponder" on the other's time, and hears "ponderhit" when the reply
comes (its clock runs from then on) or "stop" before the real position.

Fails on an illegal bestmove or ponder move, an illegal move in the line the
bestmove came from, a line that goes on after the game would be drawn by
threefold repetition or the fifty-move rule (the game's positions counted),
a time forfeit (a reply that took longer than the
engine's remaining clock), a missing bestmove, a line outside the protocol,
a crash, or an exit status other than 0 at the end.
"""
import multiprocessing
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean

from harness import (EngineError, GamePositions, Referee, Session, non_protocol_lines,
                     parse_args, parse_bestmove, parse_info, pv_past_draw)

# Short opening lines, each played from both sides in turn.
OPENINGS = [
    [],
    ["e2e4", "e7e5"],
    ["d2d4", "d7d5", "c2c4"],
    ["e2e4", "c7c5", "g1f3"],
    ["c2c4", "g8f6"],
]
SKILL_LEVELS = [0, 1, 2, 3]


def options(parser):
    parser.add_argument("--games", type=int, default=2, help="games to play (default 2)")
    parser.add_argument("--tc", default="10+0.1",
                        help="seconds per side plus seconds added per move (default 10+0.1)")
    parser.add_argument("--max-plies", type=int, default=300,
                        help="plies played after the opening, after which a game is "
                             "adjudicated a draw (default 300)")
    parser.add_argument("--skill", type=int, choices=range(21), metavar="0-20",
                        help="stockfish Skill Level for every game (default: 0-3 in turn)")
    parser.add_argument("--isready-before-go", action="store_true",
                        help="wait for readyok after each position, so that the time the "
                             "player takes to read it is not on its clock")
    parser.add_argument("--ponder", action="store_true",
                        help="both players ponder on the move they expect")
    parser.add_argument("--setoption", action="append", default=[], metavar="NAME=VALUE",
                        help="an option for the engine under test, e.g. MultiPV=3 or "
                             "UCI_Elo=1400 (may be given more than once)")


class Forfeit(Exception):
    """The engine under test broke a rule; the run fails."""


class TimeForfeit(Forfeit):
    """The engine's reply came after its clock had run out."""


def insufficient_material(placement):
    """Neither side can mate: bare kings, one minor piece, or bishops all on
    squares of one colour."""
    pieces = []
    rank = 7
    for row in placement.split("/"):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
                continue
            if c not in "kK":
                pieces.append((c.lower(), (rank + file) % 2))
            file += 1
        rank -= 1
    if any(p in "prq" for p, _ in pieces):
        return False
    if len(pieces) <= 1:
        return True
    return all(p == "b" for p, _ in pieces) and len({colour for _, colour in pieces}) == 1


def start_player(command, name, first_answer):
    s = Session(command, name)
    s.send("uci")
    s.expect("uciok", first_answer)
    return s


def new_game(s, timeout):
    s.send("ucinewgame")
    s.send("isready")
    s.expect("readyok", timeout)


class Game:
    def __init__(self, number, engine, opponent, referee, args, engine_white, opening, skill,
                 base="startpos"):
        self.number = number
        self.base = base  # "startpos" or "fen ..."
        self.engine, self.opponent, self.referee = engine, opponent, referee
        self.args = args
        self.engine_white = engine_white
        self.moves = list(opening)
        self.positions = GamePositions(base, opening)
        self.opening_plies = len(opening)
        self.skill = skill
        base, inc = args.tc.split("+")
        self.inc_ms = int(float(inc) * 1000)
        self.clock = {"w": int(float(base) * 1000), "b": int(float(base) * 1000)}
        self.seen = {}
        # (engine's clock at go, ms until its bestmove, plies in the position line), in ms
        self.replies = []
        self.pondering = {}  # player -> (the reply it expects, index of its go in its lines)
        self.ponder_hits = {engine: [0, 0], opponent: [0, 0]}  # player -> [hits, ponder searches]

    def position(self):
        return Referee.command(self.base, self.moves)

    def over(self):
        """(result, reason) when the game has ended, else None."""
        legal = self.referee.legal_moves(self.base, self.moves)
        fen, in_check = self.referee.board(self.base, self.moves)
        fields = fen.split()
        side = fields[1]
        if not legal:
            if in_check:
                return ("0-1" if side == "w" else "1-0"), "checkmate"
            return "1/2-1/2", "stalemate"
        key = " ".join(fields[:4])
        self.seen[key] = self.seen.get(key, 0) + 1
        if self.seen[key] >= 3:
            return "1/2-1/2", "threefold repetition"
        if int(fields[4]) >= 100:
            return "1/2-1/2", "fifty-move rule"
        if insufficient_material(fields[0]):
            return "1/2-1/2", "insufficient material"
        if len(self.moves) - self.opening_plies >= self.args.max_plies:
            return "1/2-1/2", "move cap (adjudicated)"
        return None

    def clock_words(self):
        return "wtime %d btime %d winc %d binc %d" % (
            self.clock["w"], self.clock["b"], self.inc_ms, self.inc_ms)

    def start_ponder(self, player, expected):
        """A search of the reply the player expects, on the other's time."""
        self.pondering[player] = (expected, len(player.lines))
        player.send(Referee.command(self.base, self.moves + [expected]))
        player.send("go ponder " + self.clock_words())

    def end_ponder(self, player, reply):
        """Where the player's search of this move began in its lines: at
        its ponder search when reply is the one it expected (it hears
        ponderhit), else None (a ponder search on another move is stopped)."""
        if player not in self.pondering:
            return None
        expected, first = self.pondering.pop(player)
        self.ponder_hits[player][1] += 1
        if reply == expected:
            self.ponder_hits[player][0] += 1
            player.send("ponderhit")
            return first
        player.send("stop")
        player.expect(r"bestmove.*", 10.0 * self.args.slack)
        return None

    def play_move(self, side):
        engine_to_move = (side == "w") == self.engine_white
        player = self.engine if engine_to_move else self.opponent
        first = self.end_ponder(player, self.moves[-1] if self.moves else None)
        if first is None:
            first = len(player.lines)
            player.send(self.position())
            if self.args.isready_before_go:
                player.send("isready")
                player.expect("readyok", 10.0 * self.args.slack)
            player.send("go " + self.clock_words())
        start = time.monotonic()
        # Waits out the whole clock and a grace period before calling the
        # bestmove missing; a late one is then a forfeit.
        wait = self.clock[side] / 1000.0 + 5.0 * self.args.slack
        try:
            player.expect(r"bestmove.*", wait)
        except EngineError as e:
            if engine_to_move:
                raise Forfeit("no bestmove: %s" % e)
            raise
        # Milliseconds, not rounded: as a match manager clocks it, every
        # fraction of the reply counts.
        used = (time.monotonic() - start) * 1000
        lines = player.lines[first:]
        result = parse_bestmove(lines[-1])
        legal = self.referee.legal_moves(self.base, self.moves)
        if engine_to_move:
            self.check_engine_reply(lines, result, legal)
        elif result is None or result[0] not in legal:
            raise EngineError("stockfish played %r" % lines[-1])
        if engine_to_move:
            self.replies.append((self.clock[side], used, len(self.moves)))
        self.clock[side] -= used
        if self.clock[side] < 0:
            if engine_to_move:
                raise TimeForfeit("time forfeit: the reply took %.1f ms, %.1f ms more than the "
                                  "clock had" % (used, -self.clock[side]))
            return False
        self.clock[side] += self.inc_ms
        self.moves.append(result[0])
        self.positions.play(result[0])
        if self.args.ponder and result[1] is not None:
            self.start_ponder(player, result[1])
        return True

    def check_engine_reply(self, lines, result, legal):
        bad = non_protocol_lines(lines)
        if bad:
            raise Forfeit("lines outside the protocol: %r" % bad)
        if result is None:
            raise Forfeit("not a bestmove line: %r" % lines[-1])
        best, ponder = result
        if best not in legal:
            raise Forfeit("illegal bestmove %s" % best)
        if ponder is not None and ponder not in self.referee.legal_moves(
                self.base, self.moves + [best]):
            raise Forfeit("illegal ponder move %s after %s" % (ponder, best))
        infos = [parse_info(line) for line in lines[:-1]]
        if not infos or None in infos:
            raise Forfeit("the search gave no info line, or an unknown line")
        # With MultiPV the best line is the first of the last depth.
        last = [info for info in infos if info["multipv"] in (None, 1)][-1]
        if last["depth"] < 63 and last["pv"][:1] != [best]:
            raise Forfeit("bestmove %s is not the first move of the last pv %s"
                          % (best, last["pv"]))
        wrong = self.referee.illegal_in_line(self.base, self.moves, last["pv"])
        if wrong:
            raise Forfeit("illegal move %s in the pv %s" % (wrong, last["pv"]))
        for info in infos:
            past = pv_past_draw(self.positions, info["pv"])
            if past:
                raise Forfeit("the pv %s continues with %s after %s"
                              % (" ".join(info["pv"]), past[0], past[2]))

    def play(self):
        """(result, reason)."""
        new_game(self.engine, 10.0 * self.args.slack)
        new_game(self.opponent, 10.0 * self.args.slack)
        self.opponent.send("setoption name Skill Level value %d" % self.skill)
        while True:
            ended = self.over()
            if ended:
                break
            side = "w" if len(self.moves) % 2 == 0 else "b"
            if not self.play_move(side):
                engine_side = "w" if self.engine_white else "b"
                ended = ("1-0" if engine_side == "w" else "0-1"), "stockfish lost on time"
                break
        # A player still pondering is stopped before the next game.
        for player in list(self.pondering):
            self.end_ponder(player, None)
        return ended

    def summary(self, result, reason):
        colour = "white" if self.engine_white else "black"
        text = ("game %d: engine (%s) vs stockfish skill %d: %s, %d plies, %s; clocks w %.1f s "
                "b %.1f s" % (self.number, colour, self.skill, result, len(self.moves), reason,
                              self.clock["w"] / 1000.0, self.clock["b"] / 1000.0))
        if self.args.ponder:
            text += "; ponder hits: engine %d of %d, stockfish %d of %d" % tuple(
                self.ponder_hits[self.engine] + self.ponder_hits[self.opponent])
        return text


def start_players(args):
    """(referee, engine, opponent) for a run of games."""
    referee = Referee(args.stockfish)
    engine = start_player(args.engine, "engine", 30.0 * args.slack)
    for option in args.setoption:
        name, _, value = option.partition("=")
        engine.send("setoption name %s value %s" % (name, value))
    opponent = start_player([args.stockfish], "stockfish", 30.0 * args.slack)
    opponent.send("setoption name Threads value 1")
    opponent.send("setoption name Hash value 16")
    if args.ponder:
        for player in (engine, opponent):
            player.send("setoption name Ponder value true")
    return referee, engine, opponent


def make_game(i, engine, opponent, referee, args, openings=OPENINGS):
    """Game i (from 0) of a run: colours alternate, each opening is played
    from both sides, the skill levels come in turn."""
    skill = args.skill if args.skill is not None else SKILL_LEVELS[i % len(SKILL_LEVELS)]
    return Game(i + 1, engine, opponent, referee, args, engine_white=i % 2 == 0,
                opening=openings[(i // 2) % len(openings)], skill=skill)


def engine_points(result, engine_white):
    if result == "1/2-1/2":
        return 0.5
    return 1.0 if (result == "1-0") == engine_white else 0.0


def end_engine(engine, slack):
    """Ends the engine's input; what is wrong with how it ended, or None."""
    status = engine.finish(10.0 * slack)
    bad = non_protocol_lines(engine.lines)
    if status != 0:
        return "the engine exited with status %s" % status
    if bad:
        return "lines outside the protocol: %r" % bad
    return None


def play_out(game):
    """(result, reason, forfeit) of a game played to its end, where forfeit
    is the text of the engine's loss on time (the game then counts as lost),
    else None. Any other forfeit and an engine's error are raised."""
    try:
        result, reason = game.play()
        return result, reason, None
    except TimeForfeit as e:
        return ("0-1" if game.engine_white else "1-0"), "engine lost on time", str(e)


def task_queue(tasks, jobs):
    """A queue of the tasks, then one None for each of the jobs, which ends it."""
    queue = multiprocessing.Queue()
    for task in tasks:
        queue.put(task)
    for _ in range(jobs):
        queue.put(None)
    return queue


def run_workers(target, args_of_job, jobs):
    """Runs target(*args_of_job(job), out) for each job in a process of its
    own and yields what the jobs put on out as it comes, but for the
    ("done",) that each puts last."""
    out = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=target, args=tuple(args_of_job(job)) + (out,))
               for job in range(jobs)]
    for w in workers:
        w.start()
    running = len(workers)
    while running:
        message = out.get()
        if message[0] == "done":
            running -= 1
        else:
            yield message
    for w in workers:
        w.join()


def play_share(job, args, report, prepare, openings, out):
    """Plays games job, job + jobs, ... of a run and puts on out, for each,
    ("game",) + report(game, result, reason, forfeit), where forfeit is the
    text of an engine's loss on time, else None. A failure ends the job. The
    last report is always ("done",)."""
    players = None
    try:
        players = referee, engine, opponent = start_players(args)
        if prepare:
            prepare(opponent)
        for i in range(job, args.games, args.jobs):
            game = make_game(i, engine, opponent, referee, args, openings)
            try:
                result, reason, forfeit = play_out(game)
            except (Forfeit, EngineError) as e:
                out.put(("fail", "game %d, after %s: %s" % (i + 1, game.position(), e),
                         engine.transcript_text().splitlines()[-40:]))
                return
            out.put(("game",) + report(game, result, reason, forfeit))
        failure = end_engine(engine, args.slack)
        if failure:
            out.put(("fail", failure, engine.transcript_text().splitlines()[-40:]))
    except Exception as e:  # the players did not start, or the referee failed
        out.put(("fail", "job %d: %s: %s" % (job + 1, type(e).__name__, e), []))
    finally:
        for player in players or ():
            player.close()
        out.put(("done",))


def play_at_once(args, report, prepare=None, openings=OPENINGS):
    """Plays the run's games args.jobs at once, each job in a process of its
    own with an engine, an opponent (set up by prepare) and a referee of its
    own, so that no job's work delays the clocking of another's. Yields the
    jobs' reports as they come: ("game", ...) as report made it, and ("fail",
    text, last lines of the engine's transcript)."""
    yield from run_workers(play_share, lambda job: (job, args, report, prepare, openings),
                           args.jobs)


def main():
    args, rest = parse_args(__doc__.splitlines()[0], options)
    if rest:
        sys.exit("unknown arguments: %s" % " ".join(rest))
    referee, engine, opponent = start_players(args)
    failure = None
    score = 0.0
    try:
        for i in range(args.games):
            game = make_game(i, engine, opponent, referee, args)
            try:
                result, reason = game.play()
            except (Forfeit, EngineError) as e:
                failure = "game %d, after %s: %s" % (i + 1, game.position(), e)
                break
            print(game.summary(result, reason), flush=True)
            score += engine_points(result, game.engine_white)
        if failure is None:
            failure = end_engine(engine, args.slack)
    finally:
        engine.close()
        opponent.close()
        referee.close()
    if failure:
        print("FAIL: " + failure)
        print("Last lines of the engine's transcript:")
        print("\n".join(engine.transcript_text().splitlines()[-40:]))
        sys.exit(1)
    print("engine scored %.1f of %d" % (score, args.games))


if __name__ == "__main__":
    main()
