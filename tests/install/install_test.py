#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""make install into a temporary DESTDIR, then make uninstall: the engine
and its manual page, nothing else, and afterwards the folder as it was.

    python3 install_test.py --build build

The build folder must hold a built engine (make install builds what is
not yet built, as the Makefile's all).
"""
import argparse
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "uci"))
from engine import transcript  # noqa: E402

BUILD = None

PAGE = os.path.join(ROOT, "man", "pelimora.6")

# name, PREFIX (None: the Makefile's), files that are there before the
# install, how many installs, and what make install puts there.
CASES = [
    ("empty folder, default prefix", None, [], 1,
     ["usr/local/bin/pelimora", "usr/local/share/man/man6/pelimora.6"]),
    ("another prefix", "/opt/pelimora", [], 1,
     ["opt/pelimora/bin/pelimora", "opt/pelimora/share/man/man6/pelimora.6"]),
    # The folders and the file of someone else stay; the share folder,
    # which the install made, goes.
    ("a folder of the prefix holds a file already", None, ["usr/local/bin/other"], 1,
     ["usr/local/bin/pelimora", "usr/local/share/man/man6/pelimora.6"]),
    # The second install finds the folders made; uninstall still takes them.
    ("installed twice", None, [], 2,
     ["usr/local/bin/pelimora", "usr/local/share/man/man6/pelimora.6"]),
]


def make(target, destdir, prefix=None):
    """make TARGET in the source tree, for this build folder, as a make of
    its own (not one under the make that runs the tests)."""
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    command = ["make", "-C", ROOT, "--no-print-directory", "BUILD=" + BUILD, "JOBS=1",
               "DESTDIR=" + destdir, target]
    if prefix:
        command.append("PREFIX=" + prefix)
    return subprocess.run(command, env=env, capture_output=True, text=True)


def tree(folder):
    """Every file and folder below folder, relative to it."""
    out = set()
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            out.add(os.path.relpath(os.path.join(top, name), folder))
    return out


def with_parents(paths):
    out = set()
    for path in paths:
        while path:
            out.add(path)
            path = os.path.dirname(path)
    return out


class InstallUninstall(unittest.TestCase):
    def test_cases(self):
        for name, prefix, before, installs, installed in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as destdir:
                for path in before:
                    os.makedirs(os.path.join(destdir, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(destdir, path), "w") as f:
                        f.write("not the engine's\n")
                for _ in range(installs):
                    proc = make("install", destdir, prefix)
                    self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
                self.assertEqual(tree(destdir), with_parents(before + installed))

                program, page = (os.path.join(destdir, p) for p in installed)
                self.assertTrue(filecmp.cmp(page, PAGE, shallow=False))
                self.assertTrue(os.access(program, os.X_OK))
                lines, status = transcript([program], "uci\nquit\n")
                self.assertEqual((lines[-1], status), ("uciok", 0))

                proc = make("uninstall", destdir, prefix)
                self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
                self.assertEqual(tree(destdir), with_parents(before))

    def test_uninstall_without_install(self):
        """Nothing recorded for that place: make uninstall says so, fails,
        and touches nothing."""
        with tempfile.TemporaryDirectory() as destdir:
            program = os.path.join(destdir, "usr", "local", "bin", "pelimora")
            os.makedirs(os.path.dirname(program))
            with open(program, "w") as f:
                f.write("not installed by make install\n")
            proc = make("uninstall", destdir)
            self.assertNotEqual(proc.returncode, 0)
            self.assertIn("Nothing is recorded as installed", proc.stdout + proc.stderr)
            self.assertEqual(tree(destdir), with_parents(["usr/local/bin/pelimora"]))


def main():
    global BUILD
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
