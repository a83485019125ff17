#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The manual page man/pelimora.6: it renders without a warning, its
whatis line is found, and what it shows of the engine is what the engine
does: its version, its options, the messages it quotes, and the example
session, run through the real binary.

    python3 manpage_test.py --engine build/pelimora --version 1.2
"""
import argparse
import os
import re
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "uci"))
from engine import Engine  # noqa: E402

PAGE = os.path.join(ROOT, "man", "pelimora.6")
ENGINE = VERSION = None

# The renderers, each with the environment it runs in: any output on
# standard error is a warning (man-db passes troff's on and still ends
# with 0).
RENDERERS = [
    ("groff, every warning", ["groff", "-man", "-ww", "-z", PAGE], {}),
    ("man-db, 80 columns", ["man", "--warnings", "-l", PAGE], {"MANWIDTH": "80"}),
    ("man-db, 60 columns", ["man", "--warnings", "-l", PAGE], {"MANWIDTH": "60"}),
    ("man-db, ASCII", ["man", "--warnings", "-E", "ascii", "-l", PAGE],
     {"MANWIDTH": "80", "LC_ALL": "C"}),
]


def page_text():
    with open(PAGE, encoding="utf-8") as f:
        return f.read()


def section(text, name):
    """The roff source of one .SH section."""
    m = re.search(r'^\.SH "?%s"?\n(.*?)(?=^\.SH |\Z)' % re.escape(name), text, re.M | re.S)
    if not m:
        raise AssertionError("the page has no section %s" % name)
    return m.group(1)


def unescape(line):
    """A line of an example as it reads on the screen."""
    return line.replace("\\-", "-").replace("\\e", "\\")


def masked(line):
    """An engine line without the figures that follow the clock."""
    return re.sub(r" (time|nps) \d+", r" \1 N", line.rstrip())


class Rendering(unittest.TestCase):
    def test_renders_without_warnings(self):
        for name, command, extra in RENDERERS:
            with self.subTest(name):
                env = dict(os.environ, LC_ALL="C.UTF-8")
                env.update(extra)
                env.pop("MANPAGER", None)
                env.pop("PAGER", None)
                proc = subprocess.run(command, env=env, capture_output=True, text=True)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(proc.stderr, "")
                if "-z" in command:
                    self.assertEqual(proc.stdout, "")
                else:
                    self.assertIn("pelimora - UCI chess engine", proc.stdout)

    def test_whatis_line(self):
        # What apropos and whatis (and lintian) read from the NAME section.
        out = subprocess.run(["lexgrog", PAGE], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn('"pelimora - UCI chess engine"', out.stdout)

    def test_title_names_this_version(self):
        m = re.search(r'^\.TH PELIMORA 6 (\S+) "Pelimora ([^"]+)" "Games"$', page_text(), re.M)
        self.assertIsNotNone(m, "no .TH line of the expected form")
        self.assertEqual(m.group(2), VERSION)


# Input that makes the engine say what the page quotes, the part of its
# line that depends on the input, and the word the page puts there.
MESSAGES = [
    ("position fen 8/8/8/8/8/8/8/8 w - - 0 1", r"\(([^)]*)\)", "reason"),
    ("position startpos moves e2e4 e7", r"move (e7);", "move"),
    ("position startpos moves e2e4 e7e4", r"move (e7e4);", "move"),
]


def rendered():
    """The page as text on one line, spaces collapsed."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="200")
    out = subprocess.run(["man", "-E", "ascii", "-l", PAGE], env=env, capture_output=True,
                         text=True, check=True).stdout
    return " ".join(out.split())


class AgreesWithEngine(unittest.TestCase):
    def test_quoted_messages(self):
        """Each message of the engine that the page quotes is the
        engine's, word for word."""
        page = rendered()
        for command, variable, placeholder in MESSAGES:
            with self.subTest(command):
                with Engine([ENGINE]) as eng:
                    eng.send(command)
                    eng.send("isready")
                    lines = eng.read_until("readyok")[:-1]
                self.assertEqual(len(lines), 1, lines)
                m = re.search(variable, lines[0])
                self.assertIsNotNone(m, lines[0])
                quoted = lines[0][:m.start(1)] + placeholder + lines[0][m.end(1):]
                self.assertIn(quoted, page)

    def engine_options(self):
        with Engine([ENGINE]) as eng:
            eng.send("uci")
            lines = eng.read_until("uciok")
        options = {}
        for line in lines:
            m = re.fullmatch(r"option name (.+?) type (\w+)(.*)", line)
            if m:
                options[m.group(1)] = (m.group(2), dict(re.findall(r" (default|min|max) (\S+)",
                                                                    m.group(3))))
        return options

    def test_options(self):
        """Each option the engine declares is on the page, with its type and
        values, and the page lists no other."""
        text = section(page_text(), "UCI OPTIONS")
        on_page = {}
        for m in re.finditer(r"^\.TP\n\.B (.+)\n\.RB \( (\w+) (?:\)|,\n([^)\n]*)\))", text, re.M):
            on_page[m.group(1)] = (m.group(2), m.group(3) or "")
        expected = {}
        for name, (kind, values) in self.engine_options().items():
            if kind == "spin":
                words = "%s to %s, %s by default" % (values["min"], values["max"],
                                                     values["default"])
            elif "default" in values:
                words = "%s by default" % values["default"]
            else:
                words = ""
            expected[name] = (kind, words)
        self.assertEqual(on_page, expected)

    def test_example_session(self):
        """The example, typed line by line: the engine answers each line as
        the page shows, but for its times and speeds."""
        text = section(page_text(), "EXAMPLES")
        block = re.search(r"^\.EX\n(.*?)^\.EE$", text, re.M | re.S).group(1)
        steps = []  # (typed line, the lines the page shows after it)
        for line in block.splitlines():
            if line.startswith(".B "):
                steps.append((unescape(line[3:]), []))
            else:
                self.assertTrue(steps, "the example starts with output")
                steps[-1][1].append(unescape(line))
        self.assertEqual(steps[-1][0], "quit")

        eng = Engine([ENGINE])
        try:
            for typed, shown in steps:
                eng.send(typed)
                got = [eng.readline(timeout=60) for _ in shown]
                self.assertEqual([masked(l) if l is not None else None for l in got],
                                 [masked(l) for l in shown], "after %r" % typed)
            eng.close_input()
            self.assertEqual(eng.read_all(timeout=30), [], "after quit")
            self.assertEqual(eng.wait(), 0)
        finally:
            eng.close()


def main():
    global ENGINE, VERSION
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--version", required=True, help="the project's version")
    args, rest = parser.parse_known_args()
    ENGINE, VERSION = args.engine, args.version
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
