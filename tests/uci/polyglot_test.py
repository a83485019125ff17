#!/usr/bin/env python3
"""The engine behind polyglot, the adapter through which xboard runs UCI
engines, with pondering on: polyglot ponders only with an engine that
declares the Ponder option, and its log shows what it sent.

    python3 polyglot_test.py --engine build/pelimora

Each case plays a user move, waits for the engine's reply and for the
ponder search polyglot starts on the move the engine expects, then plays
that move (a ponder hit: polyglot sends ponderhit) or another (a miss:
stop, then a new search). Every move the engine names must be legal.
"""
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean

from harness import MOVE, Engine, Referee, parse_args

POLYGLOT_PLACES = ["/usr/games/polyglot"]
ARGS = None
REFEREE = None

PONDER_GO = re.compile(r"go .*\bponder\b.*")


def find_polyglot():
    for path in POLYGLOT_PLACES + [shutil.which("polyglot")]:
        if path and os.access(path, os.X_OK):
            return path
    sys.exit("FAIL: polyglot not found (Debian package 'polyglot'); tests/setup-deps.sh "
             "installs it")


class Polyglot:
    """polyglot in xboard mode in a folder of its own (it keeps a settings
    file under HOME), with its log of the UCI side."""

    def __init__(self, folder):
        self.log_path = os.path.join(folder, "polyglot.log")
        env = dict(os.environ, HOME=folder)
        self.gui = Engine([find_polyglot(), "-noini", "-ec", " ".join(ARGS.engine),
                           "-log", "true", "-lf", self.log_path], env=env)
        self.gui.send("xboard")
        self.gui.send("protover 2")
        self.gui.expect("feature done=1", 30 * ARGS.slack)
        for command in ["new", "hard", "st 1"]:
            self.gui.send(command)

    def sent_to_engine(self):
        """What polyglot has sent the engine so far, one command a line."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, errors="replace") as log:
            return [m.group(1) for m in re.finditer(r"Adapter->Engine: (.*)", log.read())]

    def wait_sent(self, pattern, after, timeout):
        """Index and text of the first command matching pattern at or after
        index after, waiting for it to reach the log."""
        deadline = time.monotonic() + timeout * ARGS.slack
        while True:
            sent = self.sent_to_engine()
            for i in range(after, len(sent)):
                if re.fullmatch(pattern, sent[i]):
                    return i, sent[i]
            if time.monotonic() > deadline:
                raise AssertionError("polyglot never sent %r; it sent: %r" % (pattern, sent[after:]))
            time.sleep(0.05)

    def user_move(self, move):
        self.gui.send("usermove " + move)

    def engine_move(self, timeout=20):
        return self.gui.expect(r"move (%s)" % MOVE, timeout * ARGS.slack).group(1)

    def close(self):
        self.gui.send("quit")
        self.gui.close()


class PonderTest(unittest.TestCase):
    # (case, whether the user plays the move the engine expects)
    CASES = [("ponder hit", True), ("ponder miss", False)]

    def test_ponder_through_polyglot(self):
        for name, hit in self.CASES:
            with self.subTest(case=name), tempfile.TemporaryDirectory() as folder:
                pg = Polyglot(folder)
                try:
                    self.play_one(pg, hit)
                finally:
                    pg.close()

    def play_one(self, pg, hit):
        moves = ["e2e4"]
        pg.user_move("e2e4")
        reply = pg.engine_move()
        self.assertIn(reply, REFEREE.legal_moves("startpos", moves))
        moves.append(reply)

        # The engine's answer carries a ponder move, and polyglot ponders on it.
        i, _ = pg.wait_sent(r"setoption name Ponder value true", 0, 10)
        i, go = pg.wait_sent(PONDER_GO.pattern, i, 10)
        position = pg.sent_to_engine()[i - 1]
        self.assertRegex(position, r"position startpos moves %s %s %s" % (*moves, MOVE))
        expected = position.split()[-1]
        self.assertIn(expected, REFEREE.legal_moves("startpos", moves))

        if hit:
            user = expected
        else:
            user = sorted(REFEREE.legal_moves("startpos", moves) - {expected})[0]
        pg.user_move(user)
        moves.append(user)
        if hit:
            pg.wait_sent(r"ponderhit", i + 1, 10)
        else:
            j, _ = pg.wait_sent(r"stop", i + 1, 10)
            j, _ = pg.wait_sent(r"position startpos moves %s" % " ".join(moves), j + 1, 10)
            pg.wait_sent(r"go (?!.*\bponder\b).*", j + 1, 10)
        reply = pg.engine_move()
        self.assertIn(reply, REFEREE.legal_moves("startpos", moves))
        # After its second reply polyglot ponders again.
        pg.wait_sent(PONDER_GO.pattern, i + 2, 10)


def main():
    global ARGS, REFEREE
    ARGS, rest = parse_args(__doc__.splitlines()[0])
    REFEREE = Referee(ARGS.stockfish)
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        REFEREE.close()


if __name__ == "__main__":
    main()
