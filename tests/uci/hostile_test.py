# SPDX-License-Identifier: GPL-3.0-or-later
"""Hostile input through the real binary: each case sends something a
careless or broken peer might send and states the answer it gets. After
every case the engine must still answer isready and then search the
position it should be in: its search output (nodes, scores, lines) must be
the same as that of a fresh engine given that position directly. Every
line the engine writes must be a protocol line, its standard error must
stay empty (a sanitizer report fails the case) and it must exit with 0.

    python3 hostile_test.py build/pelimora
    python3 hostile_test.py tests/dist/run-wasm.sh --memory-variable PELIMORA_MEMORY_MB
"""
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine import Engine  # noqa: E402

ENGINE = None      # the binary, from the command line
SANITIZED = False  # built with AddressSanitizer: limit memory its way
MEMORY_VARIABLE = None  # or the engine's own variable for its memory in MB

MOVE = r"[a-h][1-8][a-h][1-8][nbrq]?"
PROTOCOL_LINE = re.compile(
    r"id name .+|id author .+|option name .+|uciok|readyok|info string .+"
    r"|info depth \d+ time \d+ nodes \d+ nps \d+ score cp -?\d+ pv( %s)* ?"
    r"|bestmove (0000|%s)( ponder %s)?" % (MOVE, MOVE, MOVE))
ALLOCATION_WARNING = re.compile(rb"==\d+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes")

START_MOVES = {f + r for f in "abcdefgh" for r in ("2%s3" % f, "2%s4" % f)} | {
    "b1a3", "b1c3", "g1f3", "g1h3"}

# Castling rights on both sides and an en-passant capture (e5d6) at hand:
# a refused FEN that changed any of it would change the search.
MARKER = "rnbqkb1r/ppp2ppp/4pn2/3pP3/3P4/8/PPP2PPP/RNBQKBNR w KQkq d6 0 4"
MARKED = "position fen " + MARKER


def invalid(reason):
    return r"info string invalid FEN \(%s\); the position is unchanged" % re.escape(reason)


def malformed(word):
    return r"info string malformed move %s; the moves from it on are ignored" % re.escape(word)


def illegal(word):
    return r"info string illegal move %s; the moves from it on are ignored" % re.escape(word)


def memory_limited(command, limit_mb):
    """The engine command with its memory limited to limit_mb megabytes:
    by the address-space limit, or, for a sanitized build (which maps
    terabytes of shadow memory), by the sanitizer's allocation limit, or
    for a host that maps far more than it uses (Node, which runs
    pelimora.wasm) by the host's own variable."""
    if MEMORY_VARIABLE:
        return command, dict(os.environ, **{MEMORY_VARIABLE: str(limit_mb)})
    if SANITIZED:
        return command, dict(os.environ, ASAN_OPTIONS="allocator_may_return_null=1:"
                             "max_allocation_size_mb=%d" % limit_mb)
    wrapper = ("import os, resource, sys; limit = %d << 20; "
               "resource.setrlimit(resource.RLIMIT_AS, (limit, limit)); "
               "os.execv(sys.argv[1], sys.argv[1:])" % limit_mb)
    return [sys.executable, "-c", wrapper] + command, None


class Session:
    """One engine process; checks its output and exit when finished."""

    def __init__(self, test, command=None, env=None, allocation_warnings=False):
        self.test = test
        self.eng = Engine(command or [ENGINE], env=env)
        self.allocation_warnings = allocation_warnings
        test.addCleanup(self.eng.close)  # for a case that fails half-way

    def send(self, data):
        self.eng.send_raw(data if isinstance(data, bytes) else data.encode())

    def answer(self, data, readyoks=0):
        """Sends data, then isready; returns the lines written before the
        answer to that isready (the data's own isready answers included)."""
        self.send(data)
        self.send(b"isready\n")
        lines = []
        for _ in range(readyoks + 1):
            lines += self.eng.read_until("readyok", timeout=30)
        return lines[:-1]

    def search(self, command="go depth 4", timeout=60):
        """Starts a search and returns its lines up to bestmove."""
        self.send(command + "\n")
        return self.eng.read_until("bestmove .*", timeout=timeout)

    def finish(self, send_quit=True):
        if send_quit:
            try:
                self.send(b"quit\n")
            except (BrokenPipeError, OSError):
                pass
        try:
            self.eng.close_input()
        except (BrokenPipeError, OSError):
            pass
        rest = self.eng.read_all(timeout=30)
        status = self.eng.wait(30)
        err = self.eng.proc.stderr.read()
        self.eng.close()
        if self.allocation_warnings:
            err = ALLOCATION_WARNING.sub(b"", err).strip()
        self.test.assertEqual(err, b"", "standard error: %r" % err[:2000])
        self.test.assertEqual(status, 0, "exit status")
        for line in self.eng.lines:
            self.test.assertRegex(line, PROTOCOL_LINE)
        return rest


def signature(lines):
    """A search's output without its clock readings."""
    return [re.sub(r" (time|nps) \d+", "", line) for line in lines]


def reference_search(test, commands, go="go depth 4"):
    """The search output of a fresh engine given `commands`."""
    s = Session(test)
    test.assertEqual(s.answer("".join(c + "\n" for c in commands)), [])
    s.send("ucinewgame\n")
    out = s.search(go)
    s.finish()
    return signature(out)


def best_move(lines):
    return lines[-1].split()[1]


# (name, what is sent, the answer lines, the commands that give a fresh
# engine the position the case must leave)
FEN_CASES = [
    ("rank of seven squares", "position fen rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     [invalid("a rank of the placement has fewer than eight squares")], [MARKED]),
    ("rank of nine squares", "position fen rnbqkbnr/pppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     [invalid("a rank of the placement has more than eight squares")], [MARKED]),
    ("digit 9", "position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     [invalid("the placement holds a letter outside PpNnBbRrQqKk")], [MARKED]),
    ("seven ranks", "position fen rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     [invalid("the placement has fewer than eight ranks")], [MARKED]),
    ("nine ranks", "position fen rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
     [invalid("the placement has more than eight ranks")], [MARKED]),
    ("unknown letter", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBXKBNR w KQkq -",
     [invalid("the placement holds a letter outside PpNnBbRrQqKk")], [MARKED]),
    ("no side field", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
     [invalid("the side to move is missing")], [MARKED]),
    ("side x", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",
     [invalid("the side to move is neither w nor b")], [MARKED]),
    ("no castling field", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
     [invalid("the castling field is missing")], [MARKED]),
    ("castling QK", "position fen r3k2r/8/8/8/8/8/8/R3K2R w QK -",
     [invalid("the castling field is neither - nor letters of KQkq in that order")], [MARKED]),
    ("no en-passant field", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
     [invalid("the en-passant field is missing")], [MARKED]),
    ("en passant e9", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9",
     [invalid("the en-passant square is off the board")], [MARKED]),
    ("en passant e3x", "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3x",
     [invalid("the en-passant field is neither - nor a square")], [MARKED]),
    # The words of the FEN are joined with a space after each.
    ("cut off", "position fen rnbqkbnr/pppp",
     [invalid("a rank of the placement has fewer than eight squares")], [MARKED]),
    ("empty", "position fen", [invalid("the text ends inside the placement")], [MARKED]),
    ("no kings", "position fen 8/8/8/8/8/8/8/8 w - -",
     [invalid("each side needs exactly one king")], [MARKED]),
    ("two white kings", "position fen 4k3/8/8/8/8/8/8/3KK3 w - -",
     [invalid("each side needs exactly one king")], [MARKED]),
    ("nine pawns", "position fen 4k3/8/8/8/8/PPPPPPPP/P7/4K3 w - -",
     [invalid("a side has more than sixteen pieces or more than eight pawns")], [MARKED]),
    ("seventeen pieces", "position fen 4k3/8/8/8/QQQQQQQQ/QQQQQQQQ/8/4K3 w - -",
     [invalid("a side has more than sixteen pieces or more than eight pawns")], [MARKED]),
    ("side not to move in check", "position fen 4k3/4Q3/8/8/8/8/8/4K3 w - -",
     [invalid("the side not to move is in check")], [MARKED]),
    ("invalid UTF-8 in the placement", b"position fen \xff\xfe/8/8/8/8/8/8/8 w - -\n",
     [invalid("the placement holds a letter outside PpNnBbRrQqKk")], [MARKED]),
    # Accepted, some with a remark
    ("nine white queens", "position fen k7/pp6/8/8/8/8/QQQQQQQQ/KQ6 w - -",
     [], ["position fen k7/pp6/8/8/8/8/QQQQQQQQ/KQ6 w - -"]),
    ("fifteen queens with 235 moves", "position fen Q3QQnk/2Q3pp/Q6Q/Q4Q2/3Q4/1Q4Q1/Q3Q3/K1Q4Q w - -",
     [], ["position fen Q3QQnk/2Q3pp/Q6Q/Q4Q2/3Q4/1Q4Q1/Q3Q3/K1Q4Q w - -"]),
    ("rights without king and rook", "position fen 4k3/8/8/8/8/8/8/4K3 w KQkq -",
     [r"info string castling rights without their king and rook in place are ignored"],
     ["position fen 4k3/8/8/8/8/8/8/4K3 w - -"]),
    ("en passant without the pawn that passed", "position fen 4k3/8/8/4P3/8/8/8/4K3 w - d6",
     [], ["position fen 4k3/8/8/4P3/8/8/8/4K3 w - -"]),
    ("FEN of 81 characters",
     "position fen r1b1k1n1/1p1p1p1p/p1p1p1p1/1q1r1b1n/N1B1R1Q1/P1P1P1P1/1P1P1P1P/R1B1K1N1 w - - 0 1",
     [], ["position fen r1b1k1n1/1p1p1p1p/p1p1p1p1/1q1r1b1n/N1B1R1Q1/P1P1P1P1/1P1P1P1P/R1B1K1N1 w - -"]),
    ("words after the counters", "position fen %s and then some more words" % MARKER,
     [], [MARKED]),
]

KNIGHT_SHUFFLE = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 750)  # 3000 reversible moves

MOVE_CASES = [
    ("null move 0000", "position startpos moves e2e4 0000 e7e5",
     [malformed("0000")], ["position startpos moves e2e4"]),
    ("half a move", "position startpos moves e2", [malformed("e2")], ["position startpos"]),
    ("six characters", "position startpos moves e2e4e5", [malformed("e2e4e5")], ["position startpos"]),
    ("off the board", "position startpos moves e2e4 e7i5", [malformed("e7i5")],
     ["position startpos moves e2e4"]),
    ("a1a1", "position startpos moves a1a1", [illegal("a1a1")], ["position startpos"]),
    ("unreachable square", "position startpos moves e2e5", [illegal("e2e5")], ["position startpos"]),
    ("piece of the side not to move", "position startpos moves e7e5", [illegal("e7e5")],
     ["position startpos"]),
    ("castling through pieces", "position startpos moves e1g1", [illegal("e1g1")], ["position startpos"]),
    ("king into check", "position startpos moves e2e4 f7f6 d1h5 e8f7", [illegal("e8f7")],
     ["position startpos moves e2e4 f7f6 d1h5"]),
    ("pinned knight", "position startpos moves e2e4 e7e5 g1f3 d7d6 f1b5 b8c6 d2d3 c6e7 a2a3",
     [illegal("c6e7")], ["position startpos moves e2e4 e7e5 g1f3 d7d6 f1b5 b8c6 d2d3"]),
    ("promotion letter x", "position fen 8/4P3/8/8/8/k7/8/K7 w - - moves e7e8x", [illegal("e7e8x")],
     ["position fen 8/4P3/8/8/8/k7/8/K7 w - -"]),
    ("capital promotion letter", "position fen 8/4P3/8/8/8/k7/8/K7 w - - moves e7e8Q",
     [illegal("e7e8Q")], ["position fen 8/4P3/8/8/8/k7/8/K7 w - -"]),
    ("promotion", "position fen 8/4P3/8/8/8/k7/8/K7 w - - moves e7e8n", [],
     ["position fen 4N3/8/8/8/8/k7/8/K7 b - -"]),
    ("long move word cut at 79", "position startpos moves e2e4" + "4" * 200,
     [malformed("e2e4" + "4" * 75)], ["position startpos"]),
    ("NUL ends the line", b"position startpos moves e2e4\x00 e7e5\n", [],
     ["position startpos moves e2e4"]),
    ("invalid UTF-8 as a move", b"position startpos moves e2e4 \xe9\xe9 e7e5\n",
     [malformed("\ufffd\ufffd")], ["position startpos moves e2e4"]),
    ("3000 reversible moves", "position startpos moves %s" % KNIGHT_SHUFFLE, [], None),
    ("3000 reversible moves then e2e4", "position startpos moves %s e2e4" % KNIGHT_SHUFFLE, [],
     ["position startpos moves e2e4"]),
]

OTHER_CASES = [
    ("Hash -5 is a one-entry table", "setoption name Hash value -5", [],
     ["setoption name Hash value 0", MARKED]),
    ("Hash abc is a one-entry table", "setoption name Hash value abc", [],
     ["setoption name Hash value 0", MARKED]),
    ("Hash without a value keeps the table", "setoption name Hash", [], [MARKED]),
    ("option name of 200 characters", "setoption name %s value 0" % ("H" * 200), [], [MARKED]),
    # A line longer than 16383 characters is refused whole: a position
    # line so refused leaves the position as it was.
    ("line of 100000 characters", "x" * 100000,
     ["info string line longer than 16383 characters ignored"], [MARKED]),
    ("line of 100000 characters after moves", "position startpos moves e2e4 e7e5 " + "a" * 100000,
     ["info string position line longer than 16383 characters; the position is unchanged"],
     [MARKED]),
    ("long command word", "isready" + "y" * 100, [], [MARKED]),
    ("NUL after isready", b"isready\x00 and the rest\n", ["readyok"], [MARKED]),
    ("invalid UTF-8 as a command", b"\xc3\x28 isready\n", [], [MARKED]),
    # A carriage return is part of the last word: "isready\r" is no
    # command, while a move or number keeps its meaning.
    ("CR-LF command", b"isready\r\nuci\r\n", [], [MARKED]),
    ("CR-LF moves", b"position startpos moves e2e4 e7e5\r\n", [],
     ["position startpos moves e2e4 e7e5"]),
    ("CR-LF FEN with counters", ("%s\r\n" % MARKED).encode(), [], [MARKED]),
    ("CR-LF FEN without counters", b"position fen 4k3/8/8/8/8/8/8/4K3 w - -\r\n",
     [invalid("the en-passant field is neither - nor a square")], [MARKED]),
]


def send_text(data):
    return data if isinstance(data, bytes) else (data + "\n").encode()


class HostileInput(unittest.TestCase):
    def run_case(self, name, data, answer, position, prefix=MARKED):
        with self.subTest(name):
            s = Session(self)
            self.assertEqual(s.answer(prefix + "\n"), [])
            lines = s.answer(send_text(data), answer.count("readyok"))
            self.assertEqual(len(lines), len(answer), "answer: %r" % lines)
            for line, pattern in zip(lines, answer):
                self.assertRegex(line, "^(%s)$" % pattern)
            s.send("ucinewgame\n")
            out = signature(s.search())
            s.finish()
            if position is not None:
                self.assertEqual(out, reference_search(self, position))
            return out

    def test_fen(self):
        for case in FEN_CASES:
            self.run_case(*case)

    def test_moves(self):
        for case in MOVE_CASES:
            out = self.run_case(*case, prefix="position startpos")
            if case[3] is None:
                # The start position again, with a long history
                self.assertIn(best_move(out), START_MOVES)

    def test_options_lines_and_bytes(self):
        for case in OTHER_CASES:
            self.run_case(*case)

    def test_reversible_moves_keep_the_latest_keys(self):
        # Black, a queen down, is to move after 3000 reversible moves: kings
        # shuffling beside a queen on d2 for 2992 of them, then, with the
        # queen on d3, Nb8-c6 and back. Only the most recent keys hold the
        # position after Nb8-c6, so only an engine that kept them scores
        # the repetition, 0, instead of the lost position.
        shuffle = " ".join(["h8g8 a1a2 g8h8 a2a1"] * 748)
        tail = "h8g8 d2d3 g8h8 a1b1 b8c6 b1a1 c6b8 a1b1"
        s = Session(self)
        self.assertEqual(s.answer("position fen 1n5k/8/8/8/8/8/3Q4/K7 b - - moves %s %s\n"
                                  % (shuffle, tail)), [])
        out = s.search("go depth 3")
        s.finish()
        self.assertRegex(out[-2], r"^info depth 3 .* score cp 0 pv b8c6 ")
        fresh = reference_search(self, ["position fen 1n5k/8/8/8/8/8/3Q4/1K6 b - -"], "go depth 3")
        self.assertLess(int(re.search(r"score cp (-?\d+)", fresh[-2]).group(1)), -500)

    def test_hash_beyond_memory(self):
        # 99999999999 saturates, counts as 4096 MB, and when that cannot be
        # had the largest table that can takes its place.
        command, env = memory_limited([ENGINE], 256)
        s = Session(self, command, env, allocation_warnings=SANITIZED)
        lines = s.answer("setoption name Hash value 99999999999\n")
        self.assertEqual(len(lines), 2, lines)
        self.assertEqual(lines[0], "info string Hash is at most 4096 MB")
        m = re.fullmatch(r"info string not enough memory for that Hash; the table has (\d+) bytes",
                         lines[1])
        self.assertTrue(m, lines[1])
        size = int(m.group(1))
        self.assertTrue(size & (size - 1) == 0 and 1 << 20 <= size <= 256 << 20, size)
        s.send(MARKED + "\nucinewgame\n")
        out = signature(s.search())
        s.finish()
        self.assertEqual(out, reference_search(
            self, ["setoption name Hash value %d" % (size >> 20), MARKED]))


class HostileClock(unittest.TestCase):
    """Clock words that are negative, or beyond every range."""

    def test_searches_that_end_at_once(self):
        # A budget of zero or less ends the search after its first
        # iteration, at the first poll.
        for words in ["wtime -100", "wtime 1000 winc -99999999999", "wtime 60000 movestogo -1",
                      "wtime -99999999999 movestogo 99999999999", "depth -3", "nodes -5",
                      "movetime -5", "wtime 0 movestogo 0"]:
            with self.subTest(words):
                s = Session(self)
                s.answer("position startpos\n")
                out = s.search("go " + words, timeout=30)
                self.assertIn(best_move(out), START_MOVES)
                self.assertEqual(s.answer(""), [])
                self.assertIn(best_move(s.search("go depth 3")), START_MOVES)
                s.finish()

    def test_searches_that_wait_for_stop(self):
        # The budget of a huge clock is 95 % of 2147483647 ms: the search
        # deepens without end until "stop".
        for words in ["wtime 99999999999 winc 99999999999 movestogo 99999999999",
                      "wtime 99999999999 winc 99999999999", "depth 99999999999",
                      "nodes 99999999999 movetime 99999999999"]:
            with self.subTest(words):
                s = Session(self)
                s.answer("position startpos\n")
                s.send("go %s\n" % words)
                while True:
                    line = s.eng.readline(timeout=60)
                    self.assertIsNotNone(line)
                    self.assertFalse(line.startswith("bestmove"), "ended by itself")
                    if line.startswith("info depth 6 "):
                        break
                out = s.search("stop")
                self.assertIn(best_move(out), START_MOVES)
                self.assertEqual(s.answer(""), [])
                s.finish()


class EndOfInput(unittest.TestCase):
    """Input that ends, or asks to quit, while a search runs: the search
    ends with its bestmove and the process with status 0."""

    def ended_search(self, data):
        s = Session(self)
        s.answer("position startpos\n")
        s.send(data)
        s.eng.close_input()
        rest = s.finish(send_quit=False)
        bestmoves = [l for l in rest if l.startswith("bestmove")]
        self.assertEqual(len(bestmoves), 1, rest)
        self.assertEqual(rest[-1], bestmoves[0])
        self.assertIn(best_move(rest), START_MOVES)

    def test_input_ends_inside_a_line(self):
        self.ended_search(b"go infinite\nisre")

    def test_input_ends(self):
        self.ended_search(b"go\n")

    def test_input_ends_while_pondering(self):
        self.ended_search(b"go ponder wtime 100 btime 100\n")

    def test_quit(self):
        s = Session(self)
        s.answer("position startpos\n")
        s.send("go infinite\n")
        s.eng.read_until(r"info depth 4 .*", timeout=60)
        s.send("quit\n")
        rest = s.finish(send_quit=False)
        self.assertEqual(len(rest), len([l for l in rest if l.startswith("info depth")]) + 1, rest)
        self.assertIn(best_move(rest), START_MOVES)

    def test_isready_during_a_search(self):
        s = Session(self)
        s.answer("position startpos\n")
        s.send("go infinite\n")
        s.eng.read_until(r"info depth 4 .*", timeout=60)
        s.send("isready\n")
        during = s.eng.read_until("readyok", timeout=30)
        self.assertFalse(any(l.startswith("bestmove") for l in during))
        time.sleep(0.05)
        out = s.search("stop")
        self.assertIn(best_move(out), START_MOVES)
        s.finish()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: hostile_test.py ENGINE [--memory-variable NAME] [unittest arguments]")
    if sys.argv[2:3] == ["--memory-variable"]:
        MEMORY_VARIABLE = sys.argv[3]
        del sys.argv[2:4]
    ENGINE = os.path.abspath(sys.argv[1])
    with open(ENGINE, "rb") as f:
        SANITIZED = b"__asan_init" in f.read()
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
