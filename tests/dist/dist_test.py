#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks one program of dist/: how it is linked, a UCI session through a
pipe, and its search signature, which must be build/pelimora's exactly.

    dist_test.py NAME --reference build/pelimora [--bench build/bench]
    dist_test.py NAME --hash

NAME is linux-x64, linux-x86, linux-arm64, win32, win64 or wasm. The
Windows programs run under wine through tests/dist/run-win.sh, the ARM
program under qemu through tests/dist/run-arm64.sh, pelimora.wasm under
Node through tests/dist/run-wasm.sh. --hash runs only the check of
the largest table (it takes gigabytes, so the test run gives it a lock of
its own). Exits with 77, which CTest counts as skipped, when the program
has not been built (make dist).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "uci"))
from engine import Engine, EngineError, transcript  # noqa: E402

# file name, words `file` must print, Windows or not, pointer bits, the
# script that starts it here (none: started directly)
DELIVERABLES = {
    "linux-x64": ("pelimora-linux-x64", ["ELF 64-bit", "x86-64", "statically linked"], False, 64,
                  None),
    "linux-x86": ("pelimora-linux-x86", ["ELF 32-bit", "Intel 80386", "statically linked"], False,
                  32, None),
    "linux-arm64": ("pelimora-linux-arm64", ["ELF 64-bit", "ARM aarch64", "statically linked"],
                    False, 64, "run-arm64.sh"),
    "win32": ("pelimora-win32.exe", ["PE32 executable", "(console)", "Intel 80386"], True, 32,
              "run-win.sh"),
    "win64": ("pelimora-win64.exe", ["PE32+ executable", "(console)", "x86-64"], True, 64,
              "run-win.sh"),
}

# The WebAssembly program, under Node through web/engine/pelimora.mjs.
WASM_NAME = "wasm"
DELIVERABLES[WASM_NAME] = ("pelimora.wasm", ["WebAssembly (wasm) binary module"], False, 32,
                           "run-wasm.sh")

# Filled in by main().
NAME = PATH = REFERENCE = BENCH = None
FILE_WORDS = WINDOWS = BITS = RUNNER = None


def command():
    if RUNNER:
        return [os.path.join(HERE, RUNNER), PATH]
    return [PATH]


def read_for(eng, seconds):
    """Every line that arrives within the given time (the engine goes on)."""
    lines = []
    deadline = time.monotonic() + seconds
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return lines
        try:
            line = eng.readline(left)
        except EngineError:
            return lines
        if line is None:
            raise EngineError("output ended; so far: %r; %s" % (lines[-5:], eng.end_report()))
        lines.append(line)


def bench_positions():
    """The positions of tools/bench.cpp, read from its source."""
    with open(os.path.join(ROOT, "tools", "bench.cpp")) as f:
        source = f.read()
    block = source[source.index("BENCH_FENS[] = {"):]
    block = block[:block.index("};")]
    return re.findall(r'"([^"]+)"', block)


BENCH_DEPTH = 9
# More than the 896 game keys the position keeps: the oldest are moved out.
SHUFFLE = "position startpos moves " + " ".join(["g1f3 g8f6 f3g1 f6g8"] * 230)


def search_session(cmd, searches, options=()):
    """Runs each (position command, go command) from an empty table, after
    the setoption lines of options, and returns the output of every search:
    its info lines without time and nps, and its bestmove line."""
    results = []
    with Engine(cmd) as eng:
        for line in options:
            eng.send(line)
        for position, go in searches:
            eng.send("ucinewgame")
            eng.send(position)
            eng.send(go)
            lines = eng.read_until(r"bestmove .*", timeout=120)
            results.append([re.sub(r" (time|nps) \d+", "", l) for l in lines])
    return results


def last_nodes(lines):
    info = [l for l in lines if l.startswith("info depth")]
    return int(re.search(r" nodes (\d+)", info[-1]).group(1))


class Linkage(unittest.TestCase):
    def test_file_type(self):
        out = subprocess.run(["file", "-b", PATH], capture_output=True, text=True).stdout
        for word in FILE_WORDS:
            self.assertIn(word, out)

    def test_imports(self):
        out = subprocess.run(["objdump", "-p", PATH], capture_output=True, text=True,
                             check=True).stdout
        if WINDOWS:
            self.assertEqual(re.findall(r"DLL Name: (\S+)", out), ["KERNEL32.dll"])
            # The search recursion needs more than the default 1 MB.
            stack = int(re.search(r"SizeOfStackReserve\s+([0-9a-fA-F]+)", out).group(1), 16)
            self.assertGreaterEqual(stack, 4 << 20)
            if BITS == 32:
                self.assertIn("large address aware", out)
        else:
            self.assertIsNone(re.search(r"^\s*(NEEDED|INTERP)\b", out, re.M), out)


# Seconds: for a program to start (under wine on a busy machine, many),
# and for an answer that is due at once.
STARTUP = 120
ANSWER = 30


class Session(unittest.TestCase):
    """A UCI session through a pipe; the clock checks leave wide margins and
    count from a started program."""

    def setUp(self):
        self.eng = Engine(command())

    def tearDown(self):
        self.eng.close()

    def started(self):
        self.eng.send("isready")
        self.eng.expect("readyok", timeout=STARTUP)

    def start_infinite(self):
        self.started()
        self.eng.send("position startpos moves e2e4 e7e5")
        self.eng.send("go infinite")
        self.eng.expect(r"info depth [2-9].*", timeout=ANSWER)

    def test_banner_and_isready(self):
        reference, _ = transcript([REFERENCE], "uci\n")
        self.eng.send("uci")
        self.assertEqual(self.eng.read_until("uciok", timeout=STARTUP), reference)
        self.eng.send("isready")
        self.assertEqual(self.eng.readline(ANSWER), "readyok")

    def test_go_with_clock(self):
        # 3 s on the clock, no moves to go: about 95 ms to think.
        self.started()
        self.eng.send("position startpos moves e2e4 e7e5")
        start = time.monotonic()
        self.eng.send("go wtime 3000 btime 3000")
        lines = self.eng.read_until(r"bestmove .*", timeout=ANSWER)
        self.assertLess(time.monotonic() - start, 5.0)
        pv = [l for l in lines if l.startswith("info depth")][-1].split(" pv ")[1].split()
        self.assertEqual(lines[-1].split()[1], pv[0])

    def test_stop(self):
        self.start_infinite()
        self.eng.send("stop")
        self.eng.expect(r"bestmove \S+ ponder \S+", timeout=ANSWER)

    def test_ponder_then_ponderhit(self):
        # Black's 1 s gives a budget of about 32 ms, long gone at the ponderhit.
        self.started()
        self.eng.send("position startpos moves e2e4")
        self.eng.send("go ponder wtime 1000 btime 1000")
        lines = self.eng.read_until(r"info depth .*", timeout=ANSWER)
        lines += read_for(self.eng, 2.0)
        self.assertFalse(any(l.startswith("bestmove") for l in lines), lines)
        self.eng.send("ponderhit")
        self.eng.expect(r"bestmove .*", timeout=ANSWER)

    def test_isready_during_search(self):
        self.start_infinite()
        self.eng.send("isready")
        lines = self.eng.read_until("readyok", timeout=ANSWER)
        self.assertFalse(any(l.startswith("bestmove") for l in lines), lines)
        self.eng.send("stop")
        self.eng.expect(r"bestmove .*", timeout=ANSWER)

    def test_quit_during_search(self):
        self.start_infinite()
        self.eng.send("quit")
        lines = self.eng.read_all(timeout=ANSWER)
        self.assertRegex(lines[-1], r"bestmove \S+")
        self.assertEqual(self.eng.wait(ANSWER), 0)

    def test_end_of_input_during_search(self):
        self.start_infinite()
        self.eng.close_input()
        lines = self.eng.read_all(timeout=ANSWER)
        self.assertRegex(lines[-1], r"bestmove \S+")
        self.assertEqual(self.eng.wait(ANSWER), 0)

    def test_line_ends(self):
        # The Windows C library reads CR LF as LF; the Linux one keeps the
        # CR in the last word. A lone CR stays a character on both.
        cases = [
            (b"isready\r\n", WINDOWS),
            (b"isready\rx\n", False),
            (b"isready\n", True),
        ]
        for data, answered in cases:
            with self.subTest(data=data):
                eng = Engine(command())
                try:
                    eng.send(data)
                    eng.send("uci")
                    lines = eng.read_until("uciok", timeout=STARTUP)
                    self.assertEqual(lines[0] == "readyok", answered, lines[:2])
                finally:
                    eng.close()


class Signature(unittest.TestCase):
    def test_same_search_as_reference(self):
        """Every iteration's nodes, score and line, and the best moves, of the
        bench positions at the bench depth and of a long game."""
        searches = [("position fen " + fen, "go depth %d" % BENCH_DEPTH)
                    for fen in bench_positions()]
        searches.append((SHUFFLE, "go depth 7"))
        expected = search_session([REFERENCE], searches)
        got = search_session(command(), searches)
        for (position, _), want, have in zip(searches, expected, got):
            self.assertEqual(have, want, position[:90])
        total = sum(last_nodes(lines) for lines in got[:-1])
        print("%s: bench positions at depth %d: %d nodes" % (NAME, BENCH_DEPTH, total))
        if BENCH:
            out = subprocess.run([BENCH, str(BENCH_DEPTH)], capture_output=True, text=True,
                                 check=True).stdout
            self.assertIn("Nodes searched: %d\n" % total, out)


    def test_same_level_moves_as_reference(self):
        """A strength level's choice is integer arithmetic seeded by the
        position, the go words and the game count: the same moves, lines
        and nodes as the reference, at the lowest level and a middle one."""
        searches = [("position fen " + fen, "go depth 30") for fen in bench_positions()]
        for elo in (800, 1500):
            setup = ["setoption name UCI_LimitStrength value true",
                     "setoption name UCI_Elo value %d" % elo]
            expected = search_session([REFERENCE], searches, setup)
            got = search_session(command(), searches, setup)
            for (position, _), want, have in zip(searches, expected, got):
                self.assertEqual(have, want, "UCI_Elo %d, %s" % (elo, position[:90]))

    def test_same_lines_as_reference(self):
        """With MultiPV: every iteration's lines, each with its nodes, score
        and moves, of the bench positions and of positions with a mate and
        with fewer moves than lines."""
        searches = [("position fen " + fen, "go depth 7") for fen in bench_positions()]
        searches += [("position fen 6k1/5ppp/8/8/8/8/8/R2R2K1 w - - 0 1", "go depth 6"),
                     ("position fen k7/8/8/8/8/8/8/K7 w - - 0 1", "go depth 6")]
        options = ["setoption name MultiPV value 4"]
        expected = search_session([REFERENCE], searches, options)
        got = search_session(command(), searches, options)
        for (position, _), want, have in zip(searches, expected, got):
            self.assertTrue(any(" multipv 2 " in line for line in want), position[:90])
            self.assertEqual(have, want, position[:90])


class LargestTable(unittest.TestCase):
    def test_hash_4096(self):
        """The largest table that can be had, then a search with it, then a
        small table again."""
        with Engine(command()) as eng:
            eng.send("setoption name Hash value 4096")
            eng.send("isready")
            lines = eng.read_until("readyok", timeout=120)
            size = 4096 << 20
            for line in lines[:-1]:
                m = re.fullmatch(r"info string not enough memory for that Hash; "
                                 r"the table has (\d+) bytes", line)
                self.assertTrue(m, line)
                size = int(m.group(1))
            print("%s: Hash 4096 gives a table of %d MB" % (NAME, size >> 20))
            # A power of two, and at least a quarter of what 32 bits can address.
            self.assertEqual(size & (size - 1), 0)
            self.assertGreaterEqual(size, 1 << 30)
            eng.send("position startpos moves e2e4")
            eng.send("go depth 8")
            eng.expect(r"bestmove .*", timeout=120)
            eng.send("setoption name Hash value 16")
            eng.send("isready")
            self.assertEqual(eng.read_until("readyok", timeout=60), ["readyok"])
            eng.send("go depth 6")
            eng.expect(r"bestmove .*", timeout=60)


# The module's imports and exports, and those of its imports that
# web/engine/host.mjs does not give.
WASM_IMPORTS = r"""
const [file, host] = process.argv.slice(1);
const m = new WebAssembly.Module(require('fs').readFileSync(file));
import(host).then(({ unservedImports }) => console.log(JSON.stringify({
  imports: WebAssembly.Module.imports(m), exports: WebAssembly.Module.exports(m),
  unserved: unservedImports(m)})));
"""


def node_json(script, *args):
    out = subprocess.run(["node", "-e", script] + list(args), capture_output=True, text=True,
                         check=True).stdout
    return json.loads(out)


class WasmModule(unittest.TestCase):
    """The module's file, what it takes from the host, and bench built for
    wasm (from its build directory, not shipped)."""

    def test_file_type(self):
        out = subprocess.run(["file", "-b", PATH], capture_output=True, text=True).stdout
        for word in FILE_WORDS:
            self.assertIn(word, out)

    def test_imports(self):
        host = os.path.join(ROOT, "web", "engine", "host.mjs")
        found = node_json(WASM_IMPORTS, PATH, host)
        self.assertEqual(found["unserved"], [])
        imports = {(i["module"], i["name"], i["kind"]) for i in found["imports"]}
        self.assertIn(("env", "memory", "memory"), imports)
        self.assertIn(("pelimora", "input_pending", "function"), imports)
        self.assertIn({"name": "_start", "kind": "function"}, found["exports"])
        # Its memory may grow to 65536 pages of 64 KB: the limits follow
        # the memory's kind (2) in the import section.
        with open(PATH, "rb") as f:
            data = f.read()
        self.assertRegex(data, rb"\x06memory\x02\x01[\x00-\x7f]+\x80\x80\x04")

    def test_bench_signature(self):
        bench = os.path.join(ROOT, "build-dist", "wasm", "bench.wasm")
        if not os.path.exists(bench):
            self.skipTest("%s is not built (make dist)" % bench)
        out = subprocess.run([os.path.join(HERE, RUNNER), bench], capture_output=True,
                             text=True, check=True, timeout=600).stdout
        self.assertIn("\nNodes searched: 7512388\n", out)
        print(out.strip().splitlines()[-1])


def main():
    global NAME, PATH, REFERENCE, BENCH, FILE_WORDS, WINDOWS, BITS, RUNNER
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("name", choices=sorted(DELIVERABLES))
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"))
    parser.add_argument("--reference", default=os.path.join(ROOT, "build", "pelimora"))
    parser.add_argument("--bench", help="build/bench, whose total must match")
    parser.add_argument("--hash", action="store_true", help="only the largest-table check")
    args, rest = parser.parse_known_args()

    NAME = args.name
    file_name, FILE_WORDS, WINDOWS, BITS, RUNNER = DELIVERABLES[NAME]
    PATH = os.path.join(args.dist, file_name)
    REFERENCE, BENCH = args.reference, args.bench
    if not os.path.exists(PATH):
        print("%s is not built (make dist); skipped" % PATH)
        return 77
    if WINDOWS:
        # The first start may have to create the wine prefix.
        transcript(command(), "quit\n", timeout=300)

    loader = unittest.defaultTestLoader
    if args.hash:
        suite = loader.loadTestsFromTestCase(LargestTable)
    else:
        linkage = WasmModule if NAME == WASM_NAME else Linkage
        suite = unittest.TestSuite(loader.loadTestsFromTestCase(c)
                                   for c in (linkage, Session, Signature))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
