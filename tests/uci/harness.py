# SPDX-License-Identifier: GPL-3.0-or-later
"""What the transcript and game tests share: a logged engine session, the
grammar of the engine's output lines, the command-line options, and a
move-legality referee run in a separate stockfish process.

A session keeps one transcript of everything sent and read, with times,
so that a failing case can print exactly what passed over the pipe.
"""
import argparse
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine import Engine, EngineError  # noqa: E402

MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
# multipv comes only when the option MultiPV is above 1.
INFO_LINE = re.compile(
    r"info depth (?P<depth>\d+)(?: multipv (?P<multipv>\d+))? time (?P<time>\d+) nodes (?P<nodes>\d+)"
    r" nps (?P<nps>\d+) score cp (?P<score>-?\d+) pv (?P<pv>(?:%s )*)" % MOVE)
BESTMOVE_LINE = re.compile(r"bestmove (0000|%s)(?: ponder (%s))?" % (MOVE, MOVE))

# Every line the engine may print, whatever it is told.
PROTOCOL_LINE = re.compile("|".join([
    r"id name \S.*",
    r"id author \S.*",
    r"option name \S.* type (?:spin|button|check|string|combo)(?: .*)?",
    r"uciok",
    r"readyok",
    INFO_LINE.pattern,
    r"info string \S.*",
    BESTMOVE_LINE.pattern,
]))

STOCKFISH_PLACES = ["/usr/games/stockfish"]


def find_stockfish(explicit=None):
    """The referee's path; exits with a clear message when there is none."""
    candidates = [explicit] if explicit else STOCKFISH_PLACES + [shutil.which("stockfish")]
    for path in candidates:
        if path and os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    where = explicit if explicit else "%s and on PATH" % ", ".join(STOCKFISH_PLACES)
    sys.exit("FAIL: stockfish not found (looked at %s); these tests use it as the move-legality "
             "referee and opponent: install the Debian package 'stockfish' or pass "
             "--stockfish PATH" % where)


def parse_args(description, extra=None, argv=None):
    """Options common to both scripts; the rest goes back to the caller
    (unittest takes it)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--engine", nargs="+", required=True, metavar="WORD",
                        help="command that starts the engine, e.g. build/pelimora or wine x.exe")
    parser.add_argument("--stockfish", help="path of the referee (default: %s or on PATH)"
                        % STOCKFISH_PLACES[0])
    parser.add_argument("--slack", type=float, default=1.0,
                        help="factor for every time limit, for slow hosts (wine, a relay)")
    parser.add_argument("--skip-if-missing", metavar="PATH",
                        help="exit with status 77 (skipped) when PATH does not exist, "
                             "e.g. a dist/ program that was not built")
    if extra:
        extra(parser)
    args, rest = parser.parse_known_args(argv)
    if args.skip_if_missing and not os.path.exists(args.skip_if_missing):
        print("SKIP: %s has not been built" % args.skip_if_missing)
        sys.exit(77)
    args.stockfish = find_stockfish(args.stockfish)
    return args, rest


def parse_info(line):
    """The fields of a search line as a dict, or None when it is not one."""
    m = INFO_LINE.fullmatch(line)
    if not m:
        return None
    info = {k: int(m.group(k)) for k in ("depth", "time", "nodes", "nps", "score")}
    info["multipv"] = int(m.group("multipv")) if m.group("multipv") else None
    info["pv"] = m.group("pv").split()
    return info


def parse_bestmove(line):
    """(best, ponder or None), or None when the line is not a bestmove line."""
    m = BESTMOVE_LINE.fullmatch(line)
    return (m.group(1), m.group(2)) if m else None


class Session(Engine):
    """An engine over a pipe that logs both directions. A carriage return
    before the line feed (Windows builds) is not part of the line."""

    def __init__(self, command, name="engine"):
        self.name = name
        self.t0 = time.monotonic()
        self.log = []
        super().__init__(command)

    def _note(self, direction, text):
        self.log.append((time.monotonic() - self.t0, direction, text))

    def send(self, text):
        self._note(">", text if isinstance(text, str) else repr(text))
        super().send(text)

    def send_raw(self, data):
        self._note(">", repr(data))
        super().send_raw(data)

    def close_input(self):
        self._note(">", "(end of input)")
        super().close_input()

    def readline(self, timeout=10.0):
        line = super().readline(timeout)
        if line is not None and line.endswith("\r"):
            line = line[:-1]
            self.lines[-1] = line
        self._note("<", line if line is not None else "(end of output)")
        return line

    def silent_for(self, seconds, forbidden=r"bestmove.*"):
        """Reads for the given time; fails if a forbidden line (or the end
        of output) arrives. Returns the lines read."""
        deadline = time.monotonic() + seconds
        regex = re.compile(forbidden)
        got = []
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return got
            try:
                line = self.readline(left)
            except EngineError:
                return got
            if line is None:
                raise EngineError("output ended within %.1f s; %s" % (seconds, self.end_report()))
            if regex.fullmatch(line):
                raise EngineError("%r arrived within %.1f s" % (line, seconds))
            got.append(line)

    def finish(self, timeout=10.0):
        """Ends input, reads what is left and returns the exit status."""
        try:
            self.close_input()
        except (BrokenPipeError, OSError):
            pass
        self.read_all(timeout)
        return self.wait(timeout)

    def transcript_text(self):
        return "\n".join("  %7.3f %s %s" % entry for entry in self.log)


def non_protocol_lines(lines):
    return [line for line in lines if not PROTOCOL_LINE.fullmatch(line)]


START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
# Castling rights that a move from or to a square takes away.
CASTLING_SQUARES = {0: "Q", 4: "KQ", 7: "K", 56: "q", 60: "kq", 63: "k"}
# The rook's move of each castling move (the king's two-square move).
CASTLING_ROOKS = {"e1g1": (7, 5), "e1c1": (0, 3), "e8g8": (63, 61), "e8c8": (56, 59)}


def square(text):
    return (ord(text[0]) - ord("a")) + 8 * (int(text[1]) - 1)


class GamePositions:
    """The positions of a game as far as the draw rules need them: the
    board, the side to move, the castling rights and an en-passant square
    that a pawn could take on, the half-moves since the last capture or pawn
    move, and the positions since then. As in the engine, the count starts
    at the position command's base (a FEN's move counters are not read).
    Moves are trusted: the referee checks them."""

    def __init__(self, base="startpos", moves=()):
        fields = (START_FEN if base == "startpos" else base[len("fen "):]).split()
        self.board = ["."] * 64
        for rank, row in enumerate(reversed(fields[0].split("/"))):
            f = 0
            for c in row:
                if c.isdigit():
                    f += int(c)
                else:
                    self.board[rank * 8 + f] = c
                    f += 1
        self.white = fields[1] == "w"
        self.castling = "".join(c for c in fields[2] if c in "KQkq")
        self.ep = square(fields[3]) if len(fields) > 3 and fields[3] != "-" else None
        self.halfmoves = 0
        self.keys = [self.key()]
        for move in moves:
            self.play(move)

    def copy(self):
        other = GamePositions.__new__(GamePositions)
        other.board, other.keys = list(self.board), list(self.keys)
        other.white, other.castling, other.ep = self.white, self.castling, self.ep
        other.halfmoves = self.halfmoves
        return other

    def key(self):
        """What makes two positions the same: an en-passant square counts
        only when a pawn of the side to move stands beside the pawn that
        advanced."""
        ep = None
        if self.ep is not None:
            pawn, behind = ("P", -8) if self.white else ("p", 8)
            beside = [self.ep + behind + d for d in (-1, 1)
                      if 0 <= (self.ep % 8) + d < 8]
            if any(self.board[sq] == pawn for sq in beside):
                ep = self.ep
        return ("".join(self.board), self.white, self.castling, ep)

    def play(self, move):
        start, to = square(move[:2]), square(move[2:4])
        piece, target = self.board[start], self.board[to]
        pawn = piece in "Pp"
        if pawn and start % 8 != to % 8 and target == ".":
            self.board[to ^ 8] = "."  # en passant
        if piece in "Kk" and move in CASTLING_ROOKS:
            rook_from, rook_to = CASTLING_ROOKS[move]
            self.board[rook_to], self.board[rook_from] = self.board[rook_from], "."
        self.board[start] = "."
        promotion = move[4:]
        self.board[to] = (promotion.upper() if self.white else promotion) if promotion else piece
        for sq in (start, to):
            for right in CASTLING_SQUARES.get(sq, ""):
                self.castling = self.castling.replace(right, "")
        self.ep = (start + to) // 2 if pawn and abs(to - start) == 16 else None
        self.white = not self.white
        if pawn or target != ".":
            self.halfmoves = 0
            self.keys = []
        else:
            self.halfmoves += 1
        self.keys.append(self.key())

    def draw(self):
        """The rule the game is drawn by now, or None. A mate on the
        hundredth half-move wins; no line goes on after a mate, so it is not
        looked at."""
        if self.keys.count(self.keys[-1]) >= 3:
            return "threefold repetition"
        if self.halfmoves >= 100:
            return "fifty-move rule"
        return None


def pv_past_draw(game, pv):
    """Where a line goes on after the game it continues was drawn by rule
    (game: the GamePositions at its start): (the first move after the
    draw, its index in pv, the rule), or None."""
    line = game.copy()
    for i, move in enumerate(pv[:-1]):
        line.play(move)
        rule = line.draw()
        if rule:
            return pv[i + 1], i + 1, rule
    return None


class Referee:
    """Stockfish in a process of its own: the legal moves of a position
    ("go perft 1"), and its FEN and checkers ("d")."""

    def __init__(self, path):
        self.eng = Engine([path])
        self.eng.send("uci")
        self.eng.expect("uciok", 30)
        self.cache = {}

    @staticmethod
    def command(base, moves=()):
        return "position %s%s" % (base, " moves " + " ".join(moves) if moves else "")

    def legal_moves(self, base, moves=()):
        """The set of legal move words after base ("startpos" or "fen ...")
        and the moves."""
        cmd = self.command(base, moves)
        if cmd not in self.cache:
            self.eng.send(cmd)
            self.eng.send("go perft 1")
            lines = self.eng.read_until(r"Nodes searched: \d+", 30)
            legal = set()
            for line in lines:
                m = re.fullmatch(r"(%s): 1" % MOVE, line)
                if m:
                    legal.add(m.group(1))
            if len(legal) != int(lines[-1].split()[-1]):
                raise EngineError("referee perft output not understood: %r" % lines)
            self.cache[cmd] = legal
        return self.cache[cmd]

    def board(self, base, moves=()):
        """(FEN, in check) after base and the moves."""
        self.eng.send(self.command(base, moves))
        self.eng.send("d")
        lines = self.eng.read_until(r"Checkers:.*", 30)
        fen = next(line[5:] for line in lines if line.startswith("Fen: "))
        return fen, lines[-1].split(":", 1)[1].strip() != ""

    def illegal_in_line(self, base, moves, line):
        """The first move of line that is not legal where it is played, or None."""
        for i, move in enumerate(line):
            if move not in self.legal_moves(base, list(moves) + line[:i]):
                return move
        return None

    def close(self):
        self.eng.close()
