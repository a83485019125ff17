#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The line reads of the Windows programs' own C library, under wine:
wincrt_lines.exe (built by make dist beside each Windows program) runs its
cases through a pipe of its own, then reads a file on standard input,
whose lines it echoes.

    python3 tests/dist/wincrt_lines_test.py build-dist/win64/src/wincrt/wincrt_lines.exe

Exits with 77 (skipped) when the program has not been built.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# A file on standard input is read a byte at a time, with the same line
# ends as a pipe: what it holds, and what the reads give.
FILE_TEXT = b"uci\r\nisready\na\rb\n\r\ngo depth"
FILE_READS = ['"uci\\n"', '"isready\\n"', '"a\\rb\\n"', '"\\n"', '"go depth"', "EOF"]

# Seconds for a run, wine starting included, on a loaded host.
TIMEOUT = 300


def wine_env():
    """What run-win.sh sets, for a start without its relay."""
    env = dict(os.environ)
    env.setdefault("WINEPREFIX", os.path.join(ROOT, "build-dist", "wine"))
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    return env


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s WINCRT_LINES_EXE" % sys.argv[0])
    exe = os.path.abspath(sys.argv[1])
    if not os.path.exists(exe):
        print("SKIP: %s has not been built" % exe)
        sys.exit(77)
    failed = False

    # Through the relay, which also sets up the wine prefix.
    run = subprocess.run([os.path.join(HERE, "run-win.sh"), exe], stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=TIMEOUT)
    sys.stdout.write(run.stdout)
    if run.returncode != 0 or "FAIL" in run.stdout or not run.stdout:
        print("FAIL: the pipe cases ended with status %d %s" % (run.returncode, run.stderr))
        failed = True

    with tempfile.TemporaryFile() as f:
        f.write(FILE_TEXT)
        f.seek(0)
        run = subprocess.run(["wine", exe], stdin=f, capture_output=True, text=True,
                             env=wine_env(), timeout=TIMEOUT)
    lines = run.stdout.splitlines()
    if run.returncode != 0 or lines != FILE_READS:
        print("FAIL: a file on standard input read as %r, not %r (status %d)"
              % (lines, FILE_READS, run.returncode))
        failed = True
    else:
        print("ok a file on standard input")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
