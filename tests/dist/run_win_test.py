#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""run-win.sh makes a start again that wine never made, and only such a
start: under a stand-in for wine that fails its first starts as wine's
start.exe does (its message, status 1, none of the input read), the engine
still answers; a start that fails every time gives up with wine's status;
a relay that ran and failed is not started again.

    python3 tests/dist/run_win_test.py dist/pelimora-win64.exe

Exits with 77 (skipped) when the program, the relay or wine is missing.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RELAY = os.path.join(ROOT, "build-dist", "relay.exe")
# Seconds for a run, wine starting included, on a loaded host.
TIMEOUT = 300

# Fails its first FAILURES starts, then is wine; counts its starts. As
# wine's start.exe does, it says so on standard output.
STAND_IN = """#!/bin/sh
n=$(cat "$STAND_IN_COUNT" 2>/dev/null || echo 0)
n=$((n + 1))
echo "$n" > "$STAND_IN_COUNT"
if [ "$n" -le "$STAND_IN_FAILURES" ]; then
    echo "Application could not be started, or no application associated with the specified file."
    printf 'ShellExecuteEx failed: Internal error.\\r\\n\\r\\n'
    exit 1
fi
exec "$REAL_WINE" "$@"
"""

# (what, failures of the stand-in, tries run-win.sh makes, program, status,
#  starts, whether the engine answers uci)
CASES = [
    ("a start that wine did not make is made again", 1, 5, None, 0, 2, True),
    ("two of them", 2, 5, None, 0, 3, True),
    ("a start that fails every time gives up after its tries", 99, 2, None, 1, 2, False),
    ("a relay that ran and failed is not started again", 0, 5, "missing.exe", 2, 1, False),
]


def run(exe, failures, tries, folder):
    """(exit status, standard output, standard error, starts)."""
    count = os.path.join(folder, "count")
    if os.path.exists(count):
        os.remove(count)
    env = dict(os.environ)
    env.update(PATH=folder + os.pathsep + env["PATH"], STAND_IN_COUNT=count,
               STAND_IN_FAILURES=str(failures), REAL_WINE=shutil.which("wine"),
               START_TRIES=str(tries))
    # Through files: a wine server that a start brings up holds what the
    # program had open, the writing end of a pipe among them.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run([os.path.join(HERE, "run-win.sh"), exe], input=b"uci\nquit\n",
                                stdout=out, stderr=err, env=env, timeout=TIMEOUT).returncode
        out.seek(0)
        err.seek(0)
        with open(count) as f:
            starts = int(f.read())
        return status, out.read().decode(errors="replace"), \
            err.read().decode(errors="replace"), starts


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PELIMORA_EXE" % sys.argv[0])
    exe = os.path.abspath(sys.argv[1])
    for path in (exe, RELAY):
        if not os.path.exists(path):
            print("SKIP: %s has not been built" % path)
            sys.exit(77)
    if not shutil.which("wine"):
        print("SKIP: no wine")
        sys.exit(77)
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        wine = os.path.join(folder, "wine")
        with open(wine, "w") as f:
            f.write(STAND_IN)
        os.chmod(wine, os.stat(wine).st_mode | stat.S_IXUSR)
        for what, failures, tries, program, want_status, want_starts, answers in CASES:
            target = os.path.join(folder, program) if program else exe
            status, out, err, starts = run(target, failures, tries, folder)
            answered = "uciok" in out.split()
            # None of the failed starts' messages reaches the engine's output.
            clean = ("ShellExecuteEx" not in out and "could not be started" not in out
                     and "" not in out.splitlines())
            ok = status == want_status and starts == want_starts and answered == answers and clean
            print("%s %s: status %d, %d starts, %s%s" % ("ok" if ok else "FAIL", what, status, starts,
                                                        "uciok" if answered else "no uciok",
                                                        "" if clean else ", wine's message in the output"))
            if not ok:
                print("  wanted status %d, %d starts, %s; standard error:\n%s"
                      % (want_status, want_starts, "uciok" if answers else "no uciok", err))
                failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
