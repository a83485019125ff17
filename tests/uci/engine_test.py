#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The engine driver of the tests (engine.py) on programs that end before
they answer: the error says how they ended, with their exit status and
what they wrote on standard error.

    python3 tests/uci/engine_test.py
"""
import sys
import time
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
from engine import Engine, EngineError

# (name, shell command, what the error must hold). Each ends at once,
# before it reads a line or writes one.
ENDINGS = [
    ("exit status and message", "echo 'no memory for the table' >&2; exit 3",
     ["output ended while waiting for 'readyok'", "exit status 3", "no memory for the table"]),
    ("exit status 0, nothing said", "exit 0", ["exit status 0", "standard error: nothing"]),
    ("killed", "echo dying >&2; kill -9 $$", ["killed by signal 9", "dying"]),
    # As a wine server that the start brings up does: standard error stays
    # open after the program has ended, and the report still comes.
    ("standard error held open", "echo gone >&2; (sleep 30 >/dev/null &); exit 4",
     ["exit status 4", "gone"]),
]


class EarlyEnd(unittest.TestCase):
    def test_error_says_how_the_engine_ended(self):
        for name, script, wanted in ENDINGS:
            with self.subTest(name):
                with Engine(["sh", "-c", script]) as eng:
                    started = time.monotonic()
                    with self.assertRaises(EngineError) as caught:
                        eng.expect("readyok", timeout=20)
                    self.assertLess(time.monotonic() - started, 10)
                    for text in wanted:
                        self.assertIn(text, str(caught.exception))

    def test_write_to_an_ended_engine(self):
        # The write fails; the error still says how the engine ended, and
        # is a BrokenPipeError for the callers that catch one.
        with Engine(["sh", "-c", "echo 'bad start' >&2; exit 5"]) as eng:
            eng.proc.wait(20)
            with self.assertRaises(BrokenPipeError) as caught:
                for _ in range(100):  # a pipe takes a little before it breaks
                    eng.send("isready" + " " * 1000)
            self.assertIsInstance(caught.exception, EngineError)
            self.assertIn("exit status 5", str(caught.exception))
            self.assertIn("bad start", str(caught.exception))

    def test_still_running(self):
        # Output closed, the program still there: said so after the wait
        # (5 s), which its sleep outlasts by far on any host.
        with Engine(["sh", "-c", "exec >&-; echo closed >&2; sleep 60"]) as eng:
            with self.assertRaises(EngineError) as caught:
                eng.expect("readyok", timeout=20)
            self.assertIn("still running", str(caught.exception))
            self.assertIn("closed", str(caught.exception))
            eng.proc.kill()


if __name__ == "__main__":
    unittest.main()
