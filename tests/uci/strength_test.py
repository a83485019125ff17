#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The strength options through the real engine over a pipe:
UCI_LimitStrength and UCI_Elo in the uci answer, their bounds and bad
values, the full-strength search untouched while the option is off, and the
levels' moves over a fixed set of positions, with stockfish as referee.

    python3 strength_test.py --engine build/pelimora [-v] [-k pattern]

A level's choice is seeded by the position, the go command's words and the
number of ucinewgame commands so far, so the same commands give the same
moves; every case here starts a session of its own and is repeatable.
"""
import re
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
from harness import (GamePositions, Referee, Session, non_protocol_lines, parse_args,
                     parse_bestmove, parse_info, pv_past_draw)

ARGS = None
REFEREE = None

ELO_MIN, ELO_MAX, ELO_DEFAULT = 800, 1870, 1500
OPTION_LINES = [
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default %d min %d max %d" % (ELO_DEFAULT, ELO_MIN, ELO_MAX),
]

# Middlegame and endgame positions with several playable moves each.
POSITIONS = [
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "2rq1rk1/pb1nbppp/1p2pn2/2ppN3/3P4/1P1BPQ2/PBPN1PPP/R4RK1 b - - 0 12",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqk2r/pp1nbppp/2p1pn2/3p4/2PP4/2N1PN2/PPQ2PPP/R1B1KB1R w KQkq - 2 7",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 6 8",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 0 13",
    "2r2rk1/pp1bqppp/2n1pn2/3p4/3P4/2PBPN2/P1Q2PPP/R1B2RK1 w - - 5 13",
    "4rrk1/pp3ppp/2p1b3/4P3/2P5/1P3N2/P4PPP/3RR1K1 w - - 0 20",
    "8/5pk1/6p1/3R4/7P/5PK1/r5P1/8 b - - 0 40",
    "6k1/pp3ppp/4p3/8/1P1r4/P3K3/5PPP/2R5 w - - 0 25",
    "r4rk1/pp2ppbp/2n3p1/q7/3P4/4BN2/P2QBPPP/1R3RK1 w - - 4 14",
]
# White wins the queen for a knight with Nxd4 and with nothing else: no
# check, no other attack on it.
QUEEN_CAPTURE = ("rnb1kbnr/pppp1ppp/8/4p3/3qP3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 0 4", "f3d4")
GO = "go depth 30"
# The full search the levels' moves are compared with: as deep as the 1800
# level mostly searches, so that it parts from it by its errors rather than
# by seeing further.
FULL_GO = "go depth 8"


def answer():
    return 10.0 * ARGS.slack


def start():
    s = Session(ARGS.engine)
    s.send("uci")
    s.expect("uciok", 30.0 * ARGS.slack)
    return s


def set_level(s, elo):
    s.send("setoption name UCI_LimitStrength value true")
    s.send("setoption name UCI_Elo value %d" % elo)


def sync(s):
    """The lines printed before readyok."""
    first = len(s.lines)
    s.send("isready")
    s.expect("readyok", answer())
    return s.lines[first:-1]


def search(s, fen, go):
    """(info lines, bestmove, ponder) of one search."""
    first = len(s.lines)
    s.send("position fen " + fen)
    s.send(go)
    s.expect(r"bestmove .*", answer())
    lines = s.lines[first:]
    return lines[:-1], parse_bestmove(lines[-1])


def without_clock(lines):
    return [re.sub(r" (time|nps) \d+", "", line) for line in lines]


def finish(s):
    status = s.finish(answer())
    bad = non_protocol_lines(s.lines)
    s.close()
    return status, bad


class StrengthTestCase(unittest.TestCase):
    def session(self):
        s = start()
        self.addCleanup(s.close)
        return s

    def level_moves(self, elo, games=1):
        """The best move at level elo of each position, in one session that
        starts a new game before each position, games times over."""
        s = self.session()
        set_level(s, elo)
        moves = []
        for _ in range(games):
            for fen in POSITIONS:
                s.send("ucinewgame")
                infos, (best, ponder) = search(s, fen, GO)
                self.check_reply(fen, infos, best, ponder)
                moves.append(best)
        return moves

    def check_reply(self, fen, infos, best, ponder):
        parsed = [parse_info(line) for line in infos]
        self.assertTrue(parsed and None not in parsed, infos)
        self.assertIn(best, REFEREE.legal_moves("fen " + fen), fen)
        self.assertEqual(parsed[-1]["pv"][0], best, "bestmove starts the last line")
        self.assertIsNone(REFEREE.illegal_in_line("fen " + fen, [], parsed[-1]["pv"]), fen)
        game = GamePositions("fen " + fen)
        for info in parsed:
            self.assertIsNone(pv_past_draw(game, info["pv"]), info)


class OptionTest(StrengthTestCase):
    def test_uci_answer_names_both_options(self):
        s = self.session()
        lines = s.lines[:-1]
        for line in OPTION_LINES:
            self.assertIn(line, lines)

    # (value, accepted): bad values get one info string and keep the old one.
    ELO_VALUES = [
        ("800", True), ("1870", True), ("1200", True), ("+1300", True),
        ("799", False), ("1871", False), ("0", False), ("-1200", False), ("abc", False),
        ("1200x", False), ("", False), ("12 00", False), ("99999999999999999999", False),
    ]

    def test_elo_bounds_and_bad_values(self):
        """After a bad value the level searches as at the old one (1000)."""
        reference = self.session()
        set_level(reference, 1000)
        want = without_clock(search(reference, POSITIONS[0], "go depth 3")[0])
        for value, accepted in self.ELO_VALUES:
            with self.subTest(value=value):
                s = self.session()
                set_level(s, 1000)
                s.send("setoption name UCI_Elo value " + value if value else
                       "setoption name UCI_Elo value")
                printed = sync(s)
                if accepted:
                    self.assertEqual(printed, [])
                else:
                    self.assertEqual(printed, ["info string UCI_Elo is a number from %d to %d; "
                                               "it stays 1000" % (ELO_MIN, ELO_MAX)])
                    got = without_clock(search(s, POSITIONS[0], "go depth 3")[0])
                    self.assertEqual(got, want)

    def test_limit_strength_values(self):
        for value, printed in [("true", []), ("false", []),
                               ("yes", ["info string UCI_LimitStrength is true or false; "
                                        "it stays false"]),
                               ("True", ["info string UCI_LimitStrength is true or false; "
                                         "it stays false"])]:
            with self.subTest(value=value):
                s = self.session()
                s.send("setoption name UCI_LimitStrength value " + value)
                self.assertEqual(sync(s), printed)

    def test_full_strength_unchanged(self):
        """The option off (also after on, and with any UCI_Elo), and on at
        the top rating, search exactly as a fresh engine does."""
        fresh = self.session()
        searches = [(fen, "go depth 6") for fen in POSITIONS[:4]]
        want = [without_clock(search(fresh, fen, go)[0]) for fen, go in searches]
        setups = [
            ["setoption name UCI_Elo value 800"],
            ["setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 800",
             "setoption name UCI_LimitStrength value false"],
            ["setoption name UCI_LimitStrength value true",
             "setoption name UCI_Elo value %d" % ELO_MAX],
        ]
        for setup in setups:
            with self.subTest(setup=setup):
                s = self.session()
                for line in setup:
                    s.send(line)
                got = [without_clock(search(s, fen, go)[0]) for fen, go in searches]
                self.assertEqual(got, want)


class LevelTest(StrengthTestCase):
    def test_same_commands_same_moves(self):
        self.assertEqual(self.level_moves(ELO_MIN), self.level_moves(ELO_MIN))

    def test_games_differ(self):
        """The ucinewgame count is part of the seed: the same positions in
        a second and third game are not all answered alike."""
        moves = self.level_moves(ELO_MIN, games=3)
        n = len(POSITIONS)
        self.assertNotEqual(moves[:n], moves[n:2 * n])
        self.assertNotEqual(moves[n:2 * n], moves[2 * n:])

    def test_weaker_levels_differ_more_from_full_strength(self):
        GAMES = 6
        s = self.session()
        full = [search(s, fen, FULL_GO)[1][0] for fen in POSITIONS]
        shares = {}
        for elo in (ELO_MIN, 1100, 1500, 1800):
            moves = self.level_moves(elo, games=GAMES)
            shares[elo] = sum(m != f for m, f in zip(moves, full * GAMES)) / len(moves)
        levels = sorted(shares)
        for low, high in zip(levels, levels[1:]):
            self.assertGreater(shares[low], shares[high], shares)
        self.assertGreater(shares[ELO_MIN], 0.5, shares)

    def test_queen_capture_found_at_every_level(self):
        fen, capture = QUEEN_CAPTURE
        for elo in range(ELO_MIN, ELO_MAX + 1, 100):
            with self.subTest(elo=elo):
                s = self.session()
                set_level(s, elo)
                for game in range(4):
                    s.send("ucinewgame")
                    infos, (best, ponder) = search(s, fen, GO)
                    self.check_reply(fen, infos, best, ponder)
                    self.assertEqual(best, capture, "game %d" % game)

    def test_ponder_and_infinite_wait_for_the_peer(self):
        """A level's search ends early, but a pondering one answers only
        after ponderhit, and an infinite one only after stop; so does a
        level converting a won ending with the full search."""
        for fen, go, release in [(fen, go, release)
                                 for fen in (POSITIONS[0], "8/8/8/4k3/8/8/8/R3K3 w - - 0 1")
                                 for go, release in [("go ponder wtime 60000 btime 60000",
                                                      "ponderhit"),
                                                     ("go infinite", "stop"), ("go", "stop")]]:
            with self.subTest(fen=fen, go=go):
                s = self.session()
                set_level(s, ELO_MIN)
                s.send("position fen " + fen)
                s.send(go)
                s.silent_for(0.5)
                s.send("isready")
                s.expect("readyok", answer())
                s.send(release)
                s.expect(r"bestmove .*", answer())
                self.assertEqual(finish(s), (0, []))

    def test_limits_of_go_still_hold(self):
        """depth 1 and nodes 1 end after the first iteration, at any level."""
        for go in ("go depth 1", "go nodes 1", "go movetime 0", "go wtime 0 btime 0"):
            with self.subTest(go=go):
                s = self.session()
                set_level(s, 1800)
                infos, (best, _) = search(s, POSITIONS[1], go)
                self.assertEqual([parse_info(l)["depth"] for l in infos[:1]], [1])
                self.assertTrue(all(parse_info(l)["depth"] == 1 for l in infos), infos)

    def test_no_legal_move(self):
        for fen in ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"):
            with self.subTest(fen=fen):
                s = self.session()
                set_level(s, ELO_MIN)
                infos, (best, ponder) = search(s, fen, GO)
                self.assertEqual((best, ponder), ("0000", None))


def main():
    global ARGS, REFEREE
    ARGS, rest = parse_args(__doc__.splitlines()[0])
    REFEREE = Referee(ARGS.stockfish)
    try:
        unittest.main(argv=[sys.argv[0]] + rest)
    finally:
        REFEREE.close()


if __name__ == "__main__":
    main()
