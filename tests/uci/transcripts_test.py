#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Transcripts through the real engine over a pipe: the command loop, the
options, the position command and the searches, with stockfish as the
referee for every move the engine names.

    python3 transcripts_test.py --engine build/pelimora [-v] [-k pattern]
    python3 transcripts_test.py --slack 3 --engine wine build/pelimora.exe

Every session ends with end of input and must exit with status 0, and
every line it printed must be a protocol line. A failing case prints the
whole transcript of its sessions (> sent, < read, with seconds).
"""
import contextlib
import re
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
from harness import (GamePositions, Referee, Session, EngineError, non_protocol_lines,
                     parse_args, parse_bestmove, parse_info, pv_past_draw)
from engine import transcript

ARGS = None
REFEREE = None

START = "startpos"
MATE_IN_ONE = "fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1"        # a1a8 mates
PROMOTION = "fen 3r4/4P3/8/8/8/k7/8/4K3 w - - 0 1"       # e7e8 or e7d8 promotes
CASTLING = "fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"
# Depth 1 alone takes more than 4096 nodes here, so a poll happens inside it.
HEAVY_FIRST_ITERATION = "fen rnbqkbnr/qqqq4/8/8/8/8/QQQQ4/RNBQKBNR w - - 0 1"

UCI_ANSWER = [
    "id name Pelimora 1.2 RT",
    "id author Oren Castavel",
    "option name Hash type spin default 8 min 0 max 4096",
    "option name Clear Hash type button",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name Ponder type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1500 min 800 max 1870",
    "option name Review Eval type check default false",
    "uciok",
]
DEPTH_1 = re.compile(r"info depth 1 time \d+ nodes \d+ nps \d+ score cp -?\d+ pv (?:\S+ )+")
BESTMOVE = re.compile(r"bestmove \S+(?: ponder \S+)?")
INFO_STRING = re.compile(r"info string \S.*")
LONG_LINE = "info string line longer than 16383 characters ignored"
LONG_POSITION = "info string position line longer than 16383 characters; the position is unchanged"

SQUARES = [f + r for r in "12345678" for f in "abcdefgh"]
ALL_FROM_TO = [a + b for a in SQUARES for b in SQUARES if a != b]
PROBE_ILLEGAL = ["e2e5", "e1e2", "g1g3", "a1a2", "e7e5", "e8d8", "h1h8", "b1b3"]


def first_answer():
    return 30.0 * ARGS.slack


def answer():
    return 10.0 * ARGS.slack


def position_command(base, moves=()):
    return Referee.command(base, moves)


class OneShot:
    """A whole input fed at once, for the report of a failing case."""

    def __init__(self, data, lines, status):
        self.data, self.lines, self.status = data, lines, status

    def transcript_text(self):
        return "  > %r\n%s\n  exit status %s" % (
            self.data, "\n".join("  < " + line for line in self.lines), self.status)


class UciTestCase(unittest.TestCase):
    """Sessions of the engine, ended and checked after every test."""

    def setUp(self):
        self.sessions = []

    def tearDown(self):
        problems = self.end_sessions()
        if problems:
            self.fail("; ".join(problems))

    def end_sessions(self):
        """Ends every session still open: end of input, exit status 0, and
        nothing but protocol lines. Returns what went wrong."""
        problems = []
        for s in self.sessions:
            if isinstance(s, OneShot) or s.proc.stdout.closed:
                continue
            try:
                status = s.finish(answer())
                if status != 0:
                    problems.append("exit status %s" % status)
            except EngineError as e:
                problems.append(str(e))
            finally:
                s.close()
            bad = non_protocol_lines(s.lines)
            if bad:
                problems.append("lines outside the protocol: %r" % bad)
        return problems

    def transcripts(self):
        return "\n  ----\n".join(s.transcript_text() for s in self.sessions)

    @contextlib.contextmanager
    def case(self, **params):
        """A subtest with sessions of its own, ended and checked with it."""
        self.sessions = []
        with self.subTest(**params):
            try:
                yield
            finally:
                problems = self.end_sessions()
            if problems:
                self.fail("; ".join(problems))

    def start(self):
        s = Session(ARGS.engine)
        self.sessions.append(s)
        s.send("isready")
        s.expect("readyok", first_answer())
        return s

    def one_shot(self, data):
        lines, status = transcript(ARGS.engine, data, timeout=first_answer() + answer())
        lines = [line[:-1] if line.endswith("\r") else line for line in lines]
        self.sessions.append(OneShot(data, lines, status))
        self.assertEqual(non_protocol_lines(lines), [], "lines outside the protocol")
        return lines, status

    def sync(self, s):
        """Lines printed before the answer to an isready."""
        s.send("isready")
        return s.read_until("readyok", answer())[:-1]

    def assert_lines(self, lines, expected):
        """Each line equals its string or fully matches its pattern."""
        self.assertEqual(len(lines), len(expected), "lines %r, expected %r" % (lines, expected))
        for line, want in zip(lines, expected):
            if isinstance(want, str):
                self.assertEqual(line, want)
            else:
                self.assertRegex(line, want.pattern + "$")

    # Searches

    def check_search(self, lines, base, moves=(), allowed=("readyok",)):
        """Checks the lines of one search up to its bestmove line: consecutive
        depths from 1, the nps rule, every PV legal and ended where the game
        is drawn by rule, bestmove and ponder legal and taken from the last
        PV. Returns (infos, best, ponder)."""
        infos, nps = [], 0
        game = GamePositions(base, moves)
        for line in lines[:-1]:
            info = parse_info(line)
            if info is None:
                self.assertIn(line, allowed, "unexpected line during the search")
                continue
            self.assertEqual(info["depth"], len(infos) + 1, "depths must run 1, 2, 3, ...")
            self.assertIsNone(info["multipv"], "one line has no multipv field")
            if infos:
                self.assertGreater(info["nodes"], infos[-1]["nodes"])
                self.assertGreaterEqual(info["time"], infos[-1]["time"])
            if info["time"]:
                nps = info["nodes"] // info["time"] * 1000
            self.assertEqual(info["nps"], nps, "nps is nodes / time * 1000, or the last one")
            self.assertLessEqual(abs(info["score"]), 32000)
            bad = REFEREE.illegal_in_line(base, moves, info["pv"])
            self.assertIsNone(bad, "illegal move %s in the pv %s" % (bad, info["pv"]))
            self.assertIsNone(pv_past_draw(game, info["pv"]), "the pv goes on after a draw")
            infos.append(info)
        self.assertLessEqual(len(infos), 63, "no info line beyond depth 63")
        result = parse_bestmove(lines[-1])
        self.assertIsNotNone(result, "a search ends with a bestmove line")
        best, ponder = result
        legal = REFEREE.legal_moves(base, moves)
        if not legal:
            self.assertEqual((best, ponder), ("0000", None), "no legal move: bestmove 0000")
        else:
            self.assertIn(best, legal, "bestmove must be legal")
            if ponder is not None:
                self.assertIn(ponder, REFEREE.legal_moves(base, list(moves) + [best]),
                              "ponder must be a legal reply")
        if infos and infos[-1]["depth"] < 63:
            pv = infos[-1]["pv"]
            self.assertEqual(best, pv[0] if pv else "0000", "bestmove is the first pv move")
            self.assertEqual(ponder, pv[1] if len(pv) > 1 else None,
                             "ponder is the second pv move")
        return infos, best, ponder

    def search(self, s, go, base, moves=(), timeout=None):
        s.send(go)
        lines = s.read_until(r"bestmove.*", timeout or answer())
        return self.check_search(lines, base, moves)

    def stop(self, s, base, moves=(), earlier=()):
        """Sends stop; the search answers at once."""
        s.send("stop")
        lines = list(earlier) + s.read_until(r"bestmove.*", answer())
        return self.check_search(lines, base, moves)

    def assert_same_legal_moves(self, s, command, base, moves=(), extra=(), words=None):
        """The engine accepts exactly the moves the referee calls legal, one
        probe command per from-to pair (and per promotion), each of which
        may also print the lines in extra."""
        legal = REFEREE.legal_moves(base, moves)
        prefix = command if re.search(r"(^| )moves( |$)", command) else command + " moves"
        if words is None:
            words = ALL_FROM_TO + sorted(m for m in legal if len(m) == 5)
        refused = set()
        for i in range(0, len(words), 200):
            # In chunks, so that neither pipe fills while the other waits.
            s.send_raw("".join("%s %s\n" % (prefix, w) for w in words[i:i + 200]).encode())
            for line in self.sync(s):
                if line in extra:
                    continue
                m = re.fullmatch(r"info string (?:illegal|malformed) move (\S+);.*", line)
                self.assertIsNotNone(m, "unexpected line %r" % line)
                refused.add(m.group(1))
        accepted = set(words) - refused
        self.assertEqual(sorted(accepted - legal), [], "accepted but illegal")
        self.assertEqual(sorted(legal - accepted), [], "legal but refused")


class CommandLoopTest(UciTestCase):
    # (name, whole input, expected output)
    ONE_SHOTS = [
        ("uci", b"uci\n", UCI_ANSWER),
        ("leading spaces", b"    uci\n", UCI_ANSWER),
        ("trailing words", b"uci and more words\n", UCI_ANSWER),
        ("capitals", b"UCI\nUci\nISREADY\nIsReady\n", []),
        # Kept by a C library that reads bytes as they are; see --text-mode-input.
        ("carriage return", b"uci\r\nisready\r\n", []),
        ("tab joins words", b"go\tponder\nisready\tnow\nisready\n", ["readyok"]),
        ("empty lines", b"\n\n   \n\nisready\n\n\n", ["readyok"]),
        ("no input", b"", []),
        ("isready", b"isready\n", ["readyok"]),
        ("last line without line feed", b"isready", ["readyok"]),
        ("unknown words", b"hello\nd\nperft 3\nstop\nponderhit\nregister later\nisready\n",
         ["readyok"]),
        ("any order",
         b"isready\ngo depth 1\nuci\nucinewgame\nposition startpos moves e2e4\ngo depth 1\n"
         b"isready\nuci\nisready\nsetoption name Hash value 1\nuci\n",
         ["readyok", DEPTH_1, BESTMOVE] + UCI_ANSWER + [DEPTH_1, BESTMOVE, "readyok"]
         + UCI_ANSWER + ["readyok"] + UCI_ANSWER),
        ("quit ends at once", b"isready\nquit\nisready\nuci\n", ["readyok"]),
        ("quit with words", b"quit now\nisready\n", []),
        # A command line holds 16383 characters. A longer one is refused as
        # a whole, and none of its rest is read as a command.
        ("line of 16382 characters", b"isready" + b" " * 16375 + b"\nisready\n",
         ["readyok", "readyok"]),
        ("line of 16383 characters", b"isready" + b" " * 16376 + b"\nisready\n",
         ["readyok", "readyok"]),
        ("line of 16383 characters at the end of input", b"isready" + b" " * 16376,
         ["readyok"]),
        ("line of 16384 characters", b"isready" + b" " * 16377 + b"\nisready\n",
         [LONG_LINE, "readyok"]),
        ("the rest of a long line is no command", b"uci" + b" " * 16380 + b"isready\n",
         [LONG_LINE]),
        ("very long line", b"x" * 40000 + b"\nisready\n", [LONG_LINE, "readyok"]),
        ("very long word", b"position fen " + b"a" * 300 + b"\nisready\n",
         [INFO_STRING, "readyok"]),
    ]

    def test_one_shot_transcripts(self):
        for name, data, expected in self.ONE_SHOTS:
            if name == "carriage return" and ARGS.text_mode_input:
                expected = UCI_ANSWER + ["readyok"]
            with self.case(name=name):
                lines, status = self.one_shot(data)
                self.assert_lines(lines, expected)
                self.assertEqual(status, 0)

    def test_over_long_position_line(self):
        # 4,001 moves, black to move: cut at 16383 characters the line
        # would leave 3,272 of them, white to move, and a white bestmove.
        s = self.start()
        s.send(position_command(START, ["e2e4"]))
        command = position_command(START, ["e2e4"] + ["g8f6", "g1f3", "f6g8", "f3g1"] * 1000)
        self.assertEqual(len(command), 20028)
        s.send(command)
        self.assertEqual(self.sync(s), [LONG_POSITION])
        self.search(s, "go depth 3", START, ["e2e4"])
        # The same line sent during a search is dropped whole: none of it
        # stops the search, nor is it left for the command loop.
        s.send("go infinite")
        s.send_raw(command.encode() + b" stop\n" + b"x" * 79 + b"stop\n")
        earlier = s.silent_for(1.0)
        self.stop(s, START, ["e2e4"], earlier)
        self.assertEqual(self.sync(s), [])
        self.search(s, "go depth 3", START, ["e2e4"])

    def test_commands_repeat_in_one_session(self):
        s = self.start()
        for _ in range(3):
            s.send("uci")
            self.assertEqual(s.read_until("uciok", answer()), UCI_ANSWER)
            self.assertEqual(self.sync(s), [])


class OptionTest(UciTestCase):
    # (setoption line, what becomes of the table's contents). Whether the
    # table was emptied shows in a depth-1 search: from a filled table its
    # PV is lengthened past the one move a depth-1 search finds by itself.
    LINES = [
        ("setoption name Hash value 64", "emptied"),
        ("setoption name Hash value 0", "emptied"),
        ("setoption name Hash value 1", "emptied"),
        ("setoption name Hash value 8", "emptied"),
        ("setoption name Clear Hash", "emptied"),
        ("setoption name Clear Hash value 3", "emptied"),
        ("ucinewgame", "emptied"),
        ("setoption name hash value 64", "kept"),
        ("setoption name clear hash", "kept"),
        ("setoption name ClearHash", "kept"),
        ("setoption  name   Clear    Hash", "emptied"),
        ("setoption   name  Hash   value   16", "emptied"),
        ("setoption xyz Hash value 16", "emptied"),
        ("setoption name Hash", "kept"),
        ("setoption name Hash value", "emptied"),
        ("setoption name Hash value 16 32", "emptied"),
        ("setoption name Hash value abc", "emptied"),
        ("setoption name Hash value -1", "emptied"),
        ("setoption name Ponder value true", "kept"),
        ("setoption name Ponder value false", "kept"),
        # The judging evaluation: a change empties the table, no change keeps it.
        ("setoption name Review Eval value true", "emptied"),
        ("setoption name Review Eval value false", "kept"),
        ("setoption name Threads value 4", "kept"),
        ("setoption", "kept"),
    ]

    def test_setoption_forms(self):
        for line, effect in self.LINES:
            with self.case(line=line):
                s = self.start()
                self.search(s, "go depth 5", START)
                s.send(line)
                self.assertEqual(self.sync(s), [], "setoption prints nothing")
                infos, _, _ = self.search(s, "go depth 1", START)
                self.assertEqual(len(infos), 1)
                if effect == "emptied":
                    self.assertEqual(len(infos[0]["pv"]), 1, "the table should be empty")
                else:
                    self.assertGreater(len(infos[0]["pv"]), 1, "the table should be kept")
                # The engine goes on working with the table it now has.
                infos, _, _ = self.search(s, "go depth 4", START)
                self.assertEqual(len(infos), 4)
                self.assertEqual(self.sync(s), [])

    def test_review_eval_round_trip(self):
        # On, the judging evaluation scores otherwise; off again, the search
        # is node for node the default one; other values keep the setting.
        middlegame = "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8"
        s = self.start()

        def searched():
            s.send("ucinewgame")
            s.send("position " + middlegame)
            infos, best, _ = self.search(s, "go depth 6", middlegame)
            return [(i["score"], i["nodes"]) for i in infos], best

        own = searched()
        s.send("setoption name Review Eval value true")
        self.assertEqual(self.sync(s), [])
        judged = searched()
        self.assertNotEqual([score for score, _ in judged[0]], [score for score, _ in own[0]])
        s.send("setoption name Review Eval value maybe")
        self.assertEqual(self.sync(s), ["info string Review Eval is true or false; it stays true"])
        self.assertEqual(searched(), judged)
        s.send("setoption name Review Eval value false")
        self.assertEqual(self.sync(s), [])
        self.assertEqual(searched(), own)


class PositionTest(UciTestCase):
    # (command, the same position for the referee as base and moves, lines
    # the command prints, whether appending a move word probes it)
    FORMS = [
        ("position startpos", START, [], [], True),
        ("position startpos moves", START, [], [], True),
        ("position startpos moves e2e4 e7e5 g1f3", START, ["e2e4", "e7e5", "g1f3"], [], True),
        ("position   startpos   moves  e2e4    c7c5 ", START, ["e2e4", "c7c5"], [], True),
        # "moves" without startpos: the next word is taken for "moves"
        ("position moves e2e4", START, [], [], False),
        ("position", START, [], [], False),
        # Any first word other than fen counts as startpos.
        ("position xyz moves e2e4", START, ["e2e4"], [], True),
        ("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4",
         "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ["e2e4"], [], True),
        ("position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
         "fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", [], [], True),
        ("position fen 4k3/8/8/8/8/8/8/4K3 b - -", "fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1", [], [],
         True),
        # En passant, from the FEN and from the moves; offered but not taken
        ("position fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2 moves e5d6",
         "fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", ["e5d6"], [], True),
        ("position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6", START,
         ["e2e4", "a7a6", "e4e5", "d7d5", "e5d6"], [], True),
        ("position startpos moves e2e4 a7a6 e4e5 d7d5", START, ["e2e4", "a7a6", "e4e5", "d7d5"],
         [], True),
        ("position startpos moves d2d4 e7e5 d4d5 c7c5", START, ["d2d4", "e7e5", "d4d5", "c7c5"],
         [], True),
        # A FEN en-passant square that no pawn can take on
        ("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves e7e5",
         "fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", ["e7e5"], [], True),
        # Castling, and the rights a king or rook move takes away
        ("position " + CASTLING, CASTLING, [], [], True),
        ("position %s moves e1g1 e8c8" % CASTLING, CASTLING, ["e1g1", "e8c8"], [], True),
        ("position %s moves e1c1 e8g8" % CASTLING, CASTLING, ["e1c1", "e8g8"], [], True),
        ("position %s moves h1h2 a8b8 h2h1 b8a8" % CASTLING, CASTLING,
         ["h1h2", "a8b8", "h2h1", "b8a8"], [], True),
        ("position %s moves e1e2 e8d8 e2e1 d8e8" % CASTLING, CASTLING,
         ["e1e2", "e8d8", "e2e1", "d8e8"], [], True),
        ("position %s moves a1a8 e8e7" % CASTLING, CASTLING, ["a1a8", "e8e7"], [], True),
        ("position fen 4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1",
         [], [INFO_STRING], True),
        # Each promotion piece, seen in the moves it has afterwards
        ("position %s moves e7e8q a3a2" % PROMOTION, PROMOTION, ["e7e8q", "a3a2"], [], True),
        ("position %s moves e7e8r a3a2" % PROMOTION, PROMOTION, ["e7e8r", "a3a2"], [], True),
        ("position %s moves e7e8b a3a2" % PROMOTION, PROMOTION, ["e7e8b", "a3a2"], [], True),
        ("position %s moves e7e8n a3a2" % PROMOTION, PROMOTION, ["e7e8n", "a3a2"], [], True),
        ("position %s moves e7d8n a3b3" % PROMOTION, PROMOTION, ["e7d8n", "a3b3"], [], True),
        ("position %s" % PROMOTION, PROMOTION, [], [], True),
        ("position fen 4k3/8/8/8/8/8/p7/4K3 b - - 0 1 moves a2a1q e1e2",
         "fen 4k3/8/8/8/8/8/p7/4K3 b - - 0 1", ["a2a1q", "e1e2"], [], True),
        # In check, and with a pinned piece
        ("position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
         [], [], True),
        ("position fen 4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", "fen 4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1",
         [], [], True),
    ]

    def test_position_forms(self):
        for command, base, moves, printed, probe in self.FORMS:
            with self.case(command=command):
                s = self.start()
                s.send(command)
                extra = self.sync(s)
                self.assert_lines(extra, printed)
                if probe:
                    self.assert_same_legal_moves(s, command, base, moves, extra)
                    s.send(command)
                    self.assertEqual(self.sync(s), extra)
                self.search(s, "go depth 3", base, moves)

    # Commands that refuse a FEN: one info string, the position unchanged
    # (here a mate in one that the next search finds).
    BAD_FENS = [
        "position fen xx",
        "position fen",
        "position fen moves e2e4",
        "position fen xx moves e2e4 e7e5",
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen 4k3/8/8/8/8/8/8/4K3",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w XYZ - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
        "position fen 4kk2/8/8/8/8/8/8/4K3 w - - 0 1",
    ]

    def test_bad_fen_leaves_position(self):
        for command in self.BAD_FENS:
            with self.case(command=command):
                s = self.start()
                s.send(position_command(MATE_IN_ONE))
                s.send(command)
                self.assert_lines(self.sync(s), [INFO_STRING])
                infos, best, _ = self.search(s, "go depth 2", MATE_IN_ONE)
                self.assertEqual(best, "a1a8")
                self.assertEqual([i["score"] for i in infos], [31999, 31999])

    # (command, the word that ends the move list, the position reached)
    BAD_MOVES = [
        ("position startpos moves e2e4 0000 e7e5", "0000", START, ["e2e4"]),
        ("position startpos moves e2e4 e7e5 e9e4 g1f3", "e9e4", START, ["e2e4", "e7e5"]),
        ("position startpos moves e2", "e2", START, []),
        ("position startpos moves e2e4 e2e4e5", "e2e4e5", START, ["e2e4"]),
        ("position startpos moves E2E4", "E2E4", START, []),
        ("position startpos moves e2e4 i7i5", "i7i5", START, ["e2e4"]),
        ("position startpos moves e2e5", "e2e5", START, []),
        ("position startpos moves e7e5", "e7e5", START, []),
        ("position startpos moves e2e4 e7e5 e1e3 b8c6", "e1e3", START, ["e2e4", "e7e5"]),
        ("position startpos moves e2e4 e7e5 e2e4", "e2e4", START, ["e2e4", "e7e5"]),
        ("position startpos moves e2e4 e7e5 e1g1", "e1g1", START, ["e2e4", "e7e5"]),
        ("position startpos moves g1f3 g8f6 f3g1 f6g8 e1e1", "e1e1", START,
         ["g1f3", "g8f6", "f3g1", "f6g8"]),
        ("position %s moves e7e8" % PROMOTION, "e7e8", PROMOTION, []),
        ("position %s moves e7e8Q" % PROMOTION, "e7e8Q", PROMOTION, []),
        ("position %s moves e7e8k" % PROMOTION, "e7e8k", PROMOTION, []),
        ("position fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1 moves e1g1", "e1g1",
         "fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", []),
        ("position fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2 moves e5d6",
         "e5d6", "fen rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", []),
        ("position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3", "e2d3",
         "fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", []),
    ]

    def test_bad_move_ends_the_list(self):
        for command, word, base, moves in self.BAD_MOVES:
            with self.case(command=command):
                s = self.start()
                s.send(command)
                lines = self.sync(s)
                self.assert_lines(lines, [INFO_STRING])
                self.assertRegex(lines[0], r"\b%s\b" % re.escape(word))
                self.assert_same_legal_moves(s, position_command(base, moves), base, moves)
                s.send(command)
                self.assertEqual(self.sync(s), lines)
                self.search(s, "go depth 3", base, moves)

    def test_long_reversible_move_lists(self):
        # Thousands of plies without a capture or pawn move: far more keys
        # than the history holds.
        cycle = ["g1f3", "g8f6", "f3g1", "f6g8"]
        for base, plies in [(START, 3000), ("fen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2000)]:
            with self.case(base=base, plies=plies):
                if base == START:
                    moves = (cycle * (plies // 4))[:plies]
                else:
                    moves = (["a1a2", "e8d8", "a2a1", "d8e8"] * (plies // 4))[:plies]
                command = position_command(base, moves)
                self.assertLess(len(command), 16383)
                s = self.start()
                s.send(command)
                self.assertEqual(self.sync(s), [])
                # Whole cycles lead back to the first position; probing every
                # square pair would send megabytes of this long command.
                legal = sorted(REFEREE.legal_moves(base))
                self.assert_same_legal_moves(s, command, base, (), words=legal + PROBE_ILLEGAL)
                for _ in range(2):
                    self.search(s, "go depth 5", base)


class GoTest(UciTestCase):
    def test_depth_five(self):
        s = self.start()
        s.send("go depth 5")
        lines = s.read_until(r"bestmove.*", answer())
        self.assertEqual(len(lines), 6, "five info lines and bestmove")
        infos, best, ponder = self.check_search(lines, START, allowed=())
        self.assertEqual([i["depth"] for i in infos], [1, 2, 3, 4, 5])
        self.assertEqual(self.sync(s), [])

    # (go command, info lines expected)
    DEPTHS = [
        ("go depth 1", 1),
        ("go depth 3", 3),
        ("go depth 0", 1),
        ("go depth -2", 1),
        ("go depth 3 wtime 100000 btime 100000", 3),
        ("go movetime 100000 depth 2", 2),
        ("go nodes 100000000 depth 4", 4),
    ]

    def test_depth_limits(self):
        for go, count in self.DEPTHS:
            with self.case(go=go):
                s = self.start()
                infos, _, _ = self.search(s, go, START)
                self.assertEqual(len(infos), count)

    # (position, go command, at least, at most (seconds, before slack))
    CLOCKS = [
        (START, [], "go wtime 2000 btime 2000", 0.061, 1.5),
        (START, ["e2e4"], "go wtime 60000 btime 2000", 0.061, 1.5),
        (START, [], "go wtime 2000 btime 2000 winc 0 binc 0 movestogo 30", 0.061, 1.5),
        (START, [], "go wtime 20000 btime 20000", 0.631, 2.2),
        (START, [], "go wtime 6000 movestogo 10", 0.568, 2.1),
        # An increment above the clock: a quarter of what is above the
        # 50 ms reserve (237 ms), not 95 % of the clock.
        (START, [], "go wtime 1000 winc 5000", 0.237, 2.5),
        (START, [], "go wtime 10", 0.0, 1.5),
        (START, [], "go wtime -500 winc 100", 0.0, 1.5),
        (START, [], "go movetime 300", 0.3, 3.0),
        (START, ["e2e4"], "go movetime 300", 0.3, 3.0),
        (START, [], "go movetime 0", 0.0, 1.5),
    ]

    # The engine counts whole milliseconds from a start time that is itself
    # rounded down, so it may answer up to 1 ms before its limit in real
    # time; this allows that and a slightly faster clock (wine's).
    EARLY = 0.002

    def test_clock_and_movetime(self):
        for base, moves, go, least, most in self.CLOCKS:
            with self.case(position=position_command(base, moves), go=go):
                s = self.start()
                s.send(position_command(base, moves))
                t = time.monotonic()
                s.send(go)
                lines = s.read_until(r"bestmove.*", most * ARGS.slack + answer())
                # The time of the engine alone, not the referee's checks.
                elapsed = time.monotonic() - t
                self.check_search(lines, base, moves)
                self.assertGreaterEqual(elapsed, least - self.EARLY)
                self.assertLessEqual(elapsed, most * ARGS.slack)

    def test_node_limit(self):
        for limit in [1, 20000, 100000]:
            with self.case(limit=limit):
                s = self.start()
                infos, _, _ = self.search(s, "go nodes %d" % limit, START)
                self.assertGreaterEqual(len(infos), 1)
                # Polls come every 4096 nodes; the first one at or past the
                # limit ends the search once iteration 1 is done.
                if len(infos) > 1:
                    self.assertLessEqual(infos[-1]["nodes"], limit + 4096)

    # (position, go command): searches that only "stop" ends
    UNLIMITED = [
        (START, [], "go"),
        (START, [], "go infinite"),
        (START, [], "go mate 2"),
        (START, [], "go searchmoves e2e4 d2d4"),
        (START, [], "go movestogo 5"),
        (START, [], "go winc 1000 binc 1000"),
        (START, [], "go btime 100 binc 0"),
        (START, ["e2e4"], "go wtime 100 winc 0"),
        (MATE_IN_ONE, [], "go"),
    ]

    def test_unlimited_until_stop(self):
        for base, moves, go in self.UNLIMITED:
            with self.case(position=position_command(base, moves), go=go):
                s = self.start()
                s.send(position_command(base, moves))
                s.send(go)
                earlier = s.silent_for(1.0)
                self.stop(s, base, moves, earlier)
                self.assertEqual(self.sync(s), [])

    def test_isready_during_search(self):
        for when in [0.0, 0.3]:
            with self.case(isready_after=when):
                s = self.start()
                if when == 0:
                    s.send_raw(b"go infinite\nisready\n")
                else:
                    s.send("go infinite")
                    time.sleep(when)
                    s.send("isready")
                lines = s.read_until("readyok", answer())
                self.assertTrue(all(parse_info(line) for line in lines[:-1]), lines)
                lines += s.silent_for(1.0)
                self.stop(s, START, (), lines)

    # (go command, whether ponderhit ends the search)
    PONDERS = [
        ("go ponder wtime 1000 btime 1000", True),
        ("go ponder wtime 30000 btime 30000", True),
        ("go ponder btime 1000 wtime 1000 binc 0 winc 0", True),
        ("go ponder depth 2", True),
        ("go ponder movetime 200", True),
        ("go ponder nodes 1000", True),
        ("go ponder", False),
        ("go ponder infinite", False),
    ]

    def test_ponder(self):
        for go, ends in self.PONDERS:
            with self.case(go=go):
                s = self.start()
                # As a GUI sends it; the option changes nothing in the search.
                s.send("setoption name Ponder value true")
                s.send(go)
                earlier = s.silent_for(1.5)  # longer than any budget above
                s.send("ponderhit")
                if ends:
                    lines = earlier + s.read_until(r"bestmove.*", answer())
                    self.check_search(lines, START)
                else:
                    earlier += s.silent_for(1.0)
                    self.stop(s, START, (), earlier)
                self.assertEqual(self.sync(s), [])

    def test_stop_while_pondering(self):
        s = self.start()
        s.send("position startpos moves e2e4")
        s.send("go ponder wtime 1000 btime 1000")
        earlier = s.silent_for(1.0)
        self.stop(s, START, ["e2e4"], earlier)

    def test_stop_at_once(self):
        for data in [b"go\nstop\n", b"go infinite\nstop\n", b"go ponder\nstop\n",
                     b"go depth 60\nstop\n", b"go wtime 100000\nstop\n"]:
            with self.case(input=data):
                s = self.start()
                s.send_raw(data)
                self.check_search(s.read_until(r"bestmove.*", answer()), START)
                # One bestmove only, and the next search is not stopped by it.
                self.assertEqual(self.sync(s), [])
                infos, _, _ = self.search(s, "go depth 4", START)
                self.assertEqual(len(infos), 4)

    def test_stop_during_first_iteration_is_kept(self):
        for data in [b"go\nstop\n", b"go infinite\nstop\n", b"go ponder\nstop\n"]:
            with self.case(input=data):
                s = self.start()
                s.send(position_command(HEAVY_FIRST_ITERATION))
                s.send_raw(data)
                infos, _, _ = self.check_search(s.read_until(r"bestmove.*", answer()),
                                                HEAVY_FIRST_ITERATION)
                self.assertGreater(infos[0]["nodes"], 4096, "no poll inside iteration 1")
                self.assertEqual(len(infos), 1, "the search ends after iteration 1")

    def test_other_commands_during_search_are_dropped(self):
        s = self.start()
        s.send("go infinite")
        time.sleep(0.3)
        for line in ["position startpos moves e2e4", "uci", "setoption name Hash value 1",
                     "go depth 1", "ucinewgame"]:
            s.send(line)
        earlier = s.silent_for(0.5)
        self.stop(s, START, (), earlier)
        self.assertEqual(self.sync(s), [])
        self.search(s, "go depth 2", START)

    # Ways a search meets the end of the session: it answers, then exits 0.
    ENDINGS = [
        ("quit later", "go infinite", 0.3, "quit"),
        ("quit at once", "go infinite", 0.0, "quit"),
        ("end of input later", "go infinite", 0.3, None),
        ("end of input at once", "go infinite", 0.0, None),
        ("quit while pondering", "go ponder wtime 1000 btime 1000", 0.3, "quit"),
        ("end of input while pondering", "go ponder", 0.3, None),
        ("quit during a timed search", "go wtime 600000", 0.3, "quit"),
    ]

    def test_quit_or_end_of_input_during_search(self):
        for name, go, delay, last in self.ENDINGS:
            with self.case(name=name):
                s = self.start()
                if delay == 0 and last:
                    s.send_raw(("%s\n%s\n" % (go, last)).encode())
                else:
                    s.send(go)
                    time.sleep(delay)
                    if last:
                        s.send(last)
                if last is None:
                    s.close_input()
                lines = s.read_all(answer())
                self.assertTrue(lines and lines[-1].startswith("bestmove"),
                                "bestmove is the last line")
                self.check_search(lines, START)
                self.assertEqual(s.wait(answer()), 0)

    MATES = [
        MATE_IN_ONE,
        "fen r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
        "fen k7/4P3/1K6/8/8/8/8/8 w - - 0 1",
        "fen 6k1/5ppp/8/8/8/8/8/1Q4K1 w - - 0 1",
    ]

    def assert_mates(self, base, move):
        fen_moves = [move]
        self.assertEqual(REFEREE.legal_moves(base, fen_moves), set(), "%s does not mate" % move)
        self.assertTrue(REFEREE.board(base, fen_moves)[1], "%s does not check" % move)

    def test_mate_in_one(self):
        for base in self.MATES:
            with self.case(position=base):
                s = self.start()
                s.send(position_command(base))
                infos, best, _ = self.search(s, "go depth 4", base)
                self.assertEqual(len(infos), 4)
                for info in infos:
                    self.assertEqual(info["score"], 31999)
                    self.assert_mates(base, info["pv"][0])
                self.assert_mates(base, best)

    # (position, score of every iteration)
    NO_MOVES = [
        ("fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -32000),
        ("fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0),
        ("fen 8/8/8/8/8/5k2/6q1/7K w - - 0 1", -32000),
        ("fen 8/8/8/8/8/6k1/5q2/7K w - - 0 1", 0),
        ("startpos moves f2f3 e7e5 g2g4 d8h4", -32000),
    ]

    def test_no_legal_move(self):
        for command, score in self.NO_MOVES:
            base, _, rest = command.partition(" moves ")
            moves = rest.split()
            with self.case(position=command):
                self.assertEqual(REFEREE.legal_moves(base, moves), set())
                s = self.start()
                s.send("position " + command)
                s.send("go depth 3")
                lines = s.read_until(r"bestmove.*", answer())
                line = r"info depth %d time \d+ nodes \d+ nps \d+ score cp %d pv "
                self.assert_lines(lines, [re.compile(line % (d, score)) for d in (1, 2, 3)]
                                  + ["bestmove 0000"])
                self.check_search(lines, base, moves)
                # Unlimited: info lines for depths 1 to 63, then silence.
                s.send("go")
                earlier = s.silent_for(1.0)
                infos, _, _ = self.stop(s, base, moves, earlier)
                self.assertEqual(len(infos), 63)
                self.assertTrue(all(i["score"] == score and i["pv"] == [] for i in infos))

    def test_search_leaves_position(self):
        # Before any position command: the start position.
        s = self.start()
        self.search(s, "go depth 3", START)
        moves = ["e2e4", "e7e5"]
        s.send(position_command(START, moves))
        self.search(s, "go depth 4", START, moves)
        self.search(s, "go depth 4", START, moves)
        s.send("go infinite")
        self.stop(s, START, moves, s.silent_for(0.3))
        s.send("ucinewgame")
        self.search(s, "go depth 3", START, moves)
        self.assert_same_legal_moves(s, position_command(START, moves), START, moves)

    def test_limits_do_not_carry_over(self):
        for first in ["go depth 1", "go nodes 1000", "go movetime 50", "go wtime 100",
                      "go ponder wtime 100"]:
            with self.case(first=first):
                s = self.start()
                s.send(first)
                earlier = []
                if "ponder" in first:
                    earlier = s.silent_for(0.3)
                    s.send("ponderhit")
                self.check_search(earlier + s.read_until(r"bestmove.*", answer()), START)
                s.send("go")
                earlier = s.silent_for(1.0)
                self.stop(s, START, (), earlier)


KIWIPETE = "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
TWO_MATES = "fen 6k1/5ppp/8/8/8/8/8/R2R2K1 w - - 0 1"  # a1a8 and d1d8 both mate
THREE_MOVES = "fen k7/8/8/8/8/8/8/K7 w - - 0 1"
CHECKMATED = "fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"
MULTIPV_MAX = 256
MULTIPV_STAYS = "info string MultiPV is a number of lines from 1 to %d; it stays %%d" % MULTIPV_MAX


class DrawTest(UciTestCase):
    """Lines end at the move that draws by rule, the game's positions
    counted; a spent clock ends a search too small to reach a poll."""

    # White is a rook down, but Qe8+ Kh7 Qh5+ Kg8 repeats.
    PERPETUAL = "fen 6k1/6p1/8/7Q/8/8/rq3PPP/6K1 w - - 0 1"
    ROUND = ["h5e8", "g8h7", "e8h5", "h7g8"]
    LONE_KINGS = "fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1"
    # White is lost, but after these moves a1a4 brings about a position
    # for the third time.
    LOST = "fen 1r1q3k/8/8/8/8/8/7P/R6K w - - 0 1"
    LOST_GAME = ["a1a4", "d8d7", "a4a2", "d7d8", "a2a4", "d8d7", "a4a1", "d7d8"]

    def ends_in_draw(self, base, moves, pv):
        line = GamePositions(base, moves)
        for move in pv:
            line.play(move)
        return line.draw()

    def test_lines_end_at_the_draw(self):
        """As in a game: each position searched as it stands, then after
        moves that bring it back, with the table the first search left."""
        cases = [
            (self.PERPETUAL, self.ROUND, 1, None),
            (self.PERPETUAL, self.ROUND, 3, None),
            (self.LONE_KINGS, ["e1d1", "e5d5", "d1e1", "d5e5"], 1, None),
            (self.LONE_KINGS, ["e1d1", "e5d5", "d1e1", "d5e5"], 3, None),
            (self.LONE_KINGS, ["e1d1", "e5d5", "d1e1", "d5e5"], 1, 1400),
        ]
        for base, moves, k, elo in cases:
            with self.case(base=base, moves=moves, multipv=k, elo=elo):
                s = self.start()
                s.send("setoption name MultiPV value %d" % k)
                if elo:
                    s.send("setoption name UCI_LimitStrength value true")
                    s.send("setoption name UCI_Elo value %d" % elo)
                drawn = 0
                for game in ([], moves):
                    s.send(position_command(base, game))
                    # Deep enough for the lines to reach the repetition,
                    # small enough for an emulated or loaded host.
                    s.send("go depth 8")
                    lines = s.read_until(r"bestmove.*", answer())
                    if k == 1:
                        infos = self.check_search(lines, base, game)[0]
                    else:
                        infos = [i for d in MultiPvTest.check_lines(self, lines, base, game, k)
                                 for i in d]
                    drawn += sum(bool(self.ends_in_draw(base, game, i["pv"])) for i in infos)
                    self.assertTrue(all(len(i["pv"]) < 63 for i in infos), infos[-1]["pv"])
                # The draw is what ends some lines.
                self.assertGreater(drawn, 0)

    def test_perpetual_line(self):
        s = self.start()
        for game, line in [([], self.ROUND * 2), (self.ROUND, self.ROUND)]:
            s.send(position_command(self.PERPETUAL, game))
            infos, best, ponder = self.search(s, "go depth 8", self.PERPETUAL, game)
            self.assertEqual(infos[-1]["pv"], line)
            self.assertEqual(infos[-1]["score"], 0)

    def test_no_ponder_move_after_a_drawing_move(self):
        s = self.start()
        s.send(position_command(self.LOST, ["a1a4"]))
        _, _, ponder = self.search(s, "go depth 6", self.LOST, ["a1a4"])
        self.assertIsNotNone(ponder)
        s.send(position_command(self.LOST, self.LOST_GAME))
        infos, best, ponder = self.search(s, "go depth 6", self.LOST, self.LOST_GAME)
        self.assertEqual((best, ponder), ("a1a4", None))
        self.assertEqual(infos[-1]["pv"], ["a1a4"])

    # The black king goes between h8 and h7 while the white king walks
    # along the ranks, never twice on a square: no position comes back.
    CORNER_KINGS = "fen 7k/8/8/8/8/8/8/7K w - - 0 1"

    @staticmethod
    def kings_walk(plies):
        files = "abcdefgh"
        path = []
        for rank in range(1, 6):
            order = files[::-1] if rank % 2 else files
            path += [f + str(rank) for f in order]
        path += [f + "6" for f in "abcdef"] + [f + "7" for f in "fedcb"]
        moves = []
        for i in range(plies):
            if i % 2 == 0:
                moves.append(path[i // 2] + path[i // 2 + 1])
            else:
                moves.append("h8h7" if i % 4 == 1 else "h7h8")
        return moves

    def test_fifty_move_rule(self):
        """Kings after 97, 98 and 99 half-moves without a capture or pawn
        move: the hundredth ends every line, and after 99 there is no move
        to ponder on."""
        for plies in (97, 98, 99):
            with self.case(plies=plies):
                s = self.start()
                moves = self.kings_walk(plies)
                s.send(position_command(self.CORNER_KINGS, moves))
                infos, best, ponder = self.search(s, "go depth 6", self.CORNER_KINGS, moves)
                self.assertEqual(max(len(i["pv"]) for i in infos), 100 - plies)
                if plies == 99:
                    self.assertIsNone(ponder)

    def test_spent_clock_in_a_tiny_tree(self):
        """A clock word that leaves no time (budget 0): the first iteration
        is the last, where the tree would not reach a poll in 50 more. A
        ponder search waits for ponderhit all the same."""
        tiny = [self.LONE_KINGS, "fen 8/8/8/8/8/2k5/8/K1q5 w - - 0 1",
                "fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"]
        for base in tiny:
            for go in ("go wtime 47 btime 47 winc 20 binc 20", "go movetime 0"):
                with self.case(base=base, go=go):
                    s = self.start()
                    s.send(position_command(base))
                    infos, _, _ = self.search(s, go, base)
                    self.assertEqual([i["depth"] for i in infos], [1])
        with self.case(ponder=True):
            s = self.start()
            s.send(position_command(self.LONE_KINGS))
            s.send("go ponder wtime 47 btime 47 winc 20 binc 20")
            earlier = s.silent_for(0.5)
            s.send("ponderhit")
            self.check_search(earlier + s.read_until(r"bestmove.*", answer()), self.LONE_KINGS)


class MultiPvTest(UciTestCase):
    """The option MultiPV: k lines per finished depth, each searched for
    itself, best first."""

    def check_lines(self, lines, base, moves, k, allowed=("readyok",)):
        """Checks the lines of one search with MultiPV k up to its bestmove
        line: for every depth from 1 on, one line per legal move up to k (one
        empty line when there is none), ranked 1, 2, ... with the depth's
        nodes and time, different first moves, scores best first, every pv
        legal; bestmove and ponder from line 1 of the last depth. Returns
        the depths' lines."""
        legal = REFEREE.legal_moves(base, moves)
        want = max(1, min(k, len(legal)))
        depths = []
        game = GamePositions(base, moves)
        for line in lines[:-1]:
            info = parse_info(line)
            if info is None:
                self.assertIn(line, allowed, "unexpected line during the search")
                continue
            if k == 1:
                self.assertIsNone(info["multipv"], line)
            else:
                self.assertIsNotNone(info["multipv"], line)
            rank = info["multipv"] or 1
            if rank == 1:
                if depths:
                    self.assertEqual(len(depths[-1]), want, "lines of depth %d" % len(depths))
                self.assertEqual(info["depth"], len(depths) + 1, "depths must run 1, 2, 3, ...")
                depths.append([info])
            else:
                first, last = depths[-1][0], depths[-1][-1]
                self.assertEqual(rank, last["multipv"] + 1, line)
                self.assertEqual([info[f] for f in ("depth", "nodes", "time", "nps")],
                                 [first[f] for f in ("depth", "nodes", "time", "nps")], line)
                self.assertLessEqual(info["score"], last["score"], "lines are best first")
                self.assertNotIn(info["pv"][:1], [i["pv"][:1] for i in depths[-1]], line)
                depths[-1].append(info)
            self.assertEqual(info["pv"] != [], bool(legal), line)
            bad = REFEREE.illegal_in_line(base, moves, info["pv"])
            self.assertIsNone(bad, "illegal move %s in the pv %s" % (bad, info["pv"]))
            self.assertIsNone(pv_past_draw(game, info["pv"]), "the pv goes on after a draw")
        self.assertTrue(depths, "no info line")
        self.assertEqual(len(depths[-1]), want, "lines of the last depth")
        result = parse_bestmove(lines[-1])
        self.assertIsNotNone(result, "a search ends with a bestmove line")
        pv = depths[-1][0]["pv"]
        self.assertEqual(result, (pv[0] if pv else "0000", pv[1] if len(pv) > 1 else None),
                         "bestmove and ponder come from the first line")
        return depths

    def session(self, k):
        s = self.start()
        s.send("setoption name MultiPV value %d" % k)
        self.assertEqual(self.sync(s), [])
        return s

    # (setoption line, lines per depth afterwards with MultiPV 2 before,
    # whether it is refused with a message)
    VALUES = [
        ("setoption name MultiPV value 1", 1, False),
        ("setoption name MultiPV value 5", 5, False),
        ("setoption   name  MultiPV   value   4", 4, False),
        # More lines than the start position has moves: one per move
        ("setoption name MultiPV value %d" % MULTIPV_MAX, 20, False),
        ("setoption name MultiPV value %d" % (MULTIPV_MAX + 1), 2, True),
        ("setoption name MultiPV value 0", 2, True),
        ("setoption name MultiPV value -1", 2, True),
        ("setoption name MultiPV value 99999999999", 2, True),
        ("setoption name MultiPV value abc", 2, True),
        ("setoption name MultiPV value 3x", 2, True),
        ("setoption name MultiPV value 3 4", 2, True),
        ("setoption name MultiPV value", 2, True),
        ("setoption name MultiPV", 2, True),
        ("setoption name multipv value 4", 2, False),
    ]

    def test_option_values(self):
        for line, count, refused in self.VALUES:
            with self.case(line=line):
                s = self.session(2)
                s.send(line)
                self.assertEqual(self.sync(s), [MULTIPV_STAYS % 2] if refused else [])
                s.send("go depth 3")
                depths = self.check_lines(s.read_until(r"bestmove.*", answer()), START, (),
                                          count)
                self.assertEqual([len(d) for d in depths], [count] * 3)

    POSITIONS = [START, KIWIPETE, MATE_IN_ONE, TWO_MATES, THREE_MOVES, CHECKMATED]

    def test_lines(self):
        for k in (1, 2, 5):
            for base in self.POSITIONS:
                with self.case(multipv=k, position=base):
                    s = self.session(k)
                    s.send(position_command(base))
                    s.send("go depth 5")
                    lines = s.read_until(r"bestmove.*", answer())
                    depths = self.check_lines(lines, base, (), k)
                    self.assertEqual(len(depths), 5)
                    if k == 1:
                        self.check_search(lines, base)
                    if base == MATE_IN_ONE:
                        self.assertEqual(depths[-1][0]["pv"][:1], ["a1a8"])
                    if base in (MATE_IN_ONE, TWO_MATES):
                        # Only the moves that mate at once score 31999.
                        mates = {"a1a8", "d1d8"} if base == TWO_MATES else {"a1a8"}
                        for d in depths:
                            scores = [i["score"] for i in d]
                            n = min(k, len(mates))
                            self.assertEqual(scores[:n], [31999] * n)
                            self.assertLess(max(scores[n:], default=0), 31999)
                            self.assertTrue({i["pv"][0] for i in d[:n]} <= mates)
                    if base == CHECKMATED:
                        self.assertEqual({i["score"] for d in depths for i in d}, {-32000})

    def test_lines_have_scores_of_their_own(self):
        # Only Rxd8 wins the queen back: the other lines are a rook down.
        base = "fen 3q2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1"
        s = self.session(3)
        s.send(position_command(base))
        s.send("go depth 6")
        depths = self.check_lines(s.read_until(r"bestmove.*", answer()), base, (), 3)
        first, second, _ = depths[-1]
        self.assertEqual(first["pv"][0], "d1d8")
        self.assertGreater(first["score"], 0)
        self.assertLess(second["score"], -300)

    def test_stop_quit_and_clock(self):
        """An interrupted depth is thrown away whole; stop and quit answer
        as with one line."""
        for ending in ("stop", "quit", "end of input", "movetime"):
            with self.case(ending=ending):
                s = self.session(3)
                s.send("position " + KIWIPETE)
                t = time.monotonic()
                if ending == "movetime":
                    s.send("go movetime 300")
                    lines = s.read_until(r"bestmove.*", 3.0 * ARGS.slack + answer())
                    self.assertGreaterEqual(time.monotonic() - t, 0.3 - GoTest.EARLY)
                    self.assertLessEqual(time.monotonic() - t, 3.0 * ARGS.slack)
                else:
                    s.send("go infinite")
                    lines = s.silent_for(1.0)
                    if ending == "end of input":
                        s.close_input()
                    else:
                        s.send(ending)
                    lines += s.read_until(r"bestmove.*", answer())
                # Every depth printed is whole; how many there are depends
                # on the host's speed.
                depths = self.check_lines(lines, KIWIPETE, (), 3)
                self.assertTrue(depths)
                if ending != "stop":
                    if ending != "movetime":
                        self.assertEqual(s.read_all(answer()), [])
                        self.assertEqual(s.wait(answer()), 0)
                    continue
                self.assertEqual(self.sync(s), [])

    def test_one_line_again_is_the_usual_search(self):
        """Back at 1, the search is a new session's, node for node."""
        outputs = []
        for before in (3, None):
            with self.case(before=before):
                s = self.start()
                s.send("position " + KIWIPETE)
                if before:
                    s.send("setoption name MultiPV value %d" % before)
                    s.send("go depth 4")
                    s.read_until(r"bestmove.*", answer())
                    s.send("setoption name MultiPV value 1")
                s.send("ucinewgame")
                s.send("go depth 6")
                lines = s.read_until(r"bestmove.*", answer())
                self.check_search(lines, KIWIPETE)
                outputs.append([re.sub(r" (time|nps) \d+", "", line) for line in lines])
        self.assertEqual(outputs[0], outputs[1])


class Result(unittest.TextTestResult):
    """Prints the transcripts of a failing case."""

    def _transcripts(self, test):
        if isinstance(test, UciTestCase) and test.sessions:
            self.stream.writeln("\nTranscript of %s:\n%s" % (test.id(), test.transcripts()))

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._transcripts(test)

    def addError(self, test, err):
        super().addError(test, err)
        self._transcripts(test)

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self._transcripts(test)


def main():
    global ARGS, REFEREE
    ARGS, rest = parse_args(__doc__.splitlines()[0], lambda parser: parser.add_argument(
        "--text-mode-input", action="store_true",
        help="the engine's C library turns CR LF into LF (Windows builds)"))
    # The first start through a wrapper may set it up (wine creates its
    # prefix, and other tests wait for it): it gets a longer wait of its
    # own, before the cases and their times.
    transcript(ARGS.engine, b"quit\n", timeout=300)
    REFEREE = Referee(ARGS.stockfish)
    try:
        runner = unittest.TextTestRunner(resultclass=Result, verbosity=1)
        program = unittest.main(argv=[sys.argv[0]] + rest, testRunner=runner, exit=False)
    finally:
        REFEREE.close()
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
