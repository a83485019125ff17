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
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean
from plain_wine import START_TRIES, not_started, wine_env  # noqa: E402

# A file on standard input is read a byte at a time, with the same line
# ends as a pipe: what it holds, and what the reads give.
FILE_TEXT = b"uci\r\nisready\na\rb\n\r\ngo depth"
FILE_READS = ['"uci\\n"', '"isready\\n"', '"a\\rb\\n"', '"\\n"', '"go depth"', "EOF"]

# Seconds for a run, wine starting included, on a loaded host.
TIMEOUT = 300


def run(command, stdin, env=None):
    """(exit status, standard output, standard error). Both go through
    files, not pipes: a wine server that this start brings up holds what
    the program had open, the writing end of a pipe among them, for as long
    as the server runs."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, stdin=stdin, stdout=out, stderr=err, env=env,
                                timeout=TIMEOUT).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read().decode(errors="replace"), err.read().decode(errors="replace")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s WINCRT_LINES_EXE" % sys.argv[0])
    exe = os.path.abspath(sys.argv[1])
    if not os.path.exists(exe):
        print("SKIP: %s has not been built" % exe)
        sys.exit(77)
    failed = False

    # Through the relay, which also sets up the wine prefix.
    status, output, errors = run([os.path.join(HERE, "run-win.sh"), exe], subprocess.DEVNULL)
    sys.stdout.write(output)
    if status != 0 or "FAIL" in output or not output:
        print("FAIL: the pipe cases ended with status %d %s" % (status, errors))
        failed = True

    with tempfile.TemporaryFile() as f:
        f.write(FILE_TEXT)
        for _ in range(START_TRIES):
            f.seek(0)
            status, output, errors = run(["wine", exe], f, wine_env())
            if not not_started(status, output, errors):
                break
    lines = output.splitlines()
    if status != 0 or lines != FILE_READS:
        print("FAIL: a file on standard input read as %r, not %r (status %d) %s"
              % (lines, FILE_READS, status, errors))
        failed = True
    else:
        print("ok a file on standard input")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
