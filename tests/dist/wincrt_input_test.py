#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The input rules of a Windows program, under wine:

- through wincrt_input.exe (made by make dist beside the relay), which
  starts the engine on a pipe of its own: writes of no bytes between
  commands and during a search, a broken pipe during a search and between
  commands (which ends the engine at once), stop and isready during a
  search, a search that ends by itself, the start of a line during a
  search (short, and longer than the pipe holds) that holds the search up
  neither in a read nor in a full pipe, lines sent as messages to an end
  that reads messages;
- on a Unix pipe under plain wine, which cannot be looked into: a search
  reaches its depth without more input; a go sent in one write with its
  position is searched; stop, isready, an over-long line and the end of
  input are seen during a search; a line longer than the library's buffer
  (64 KB), whole or still coming, never holds the search up, and is
  refused whole.

    python3 tests/dist/wincrt_input_test.py dist/pelimora-win64.exe

Exits with 77 (skipped) when the program or wincrt_input.exe has not been
built.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "uci"))
sys.dont_write_bytecode = True  # keep the source tree clean
from engine import Engine, EngineError  # noqa: E402
sys.path.insert(0, HERE)
from plain_wine import START_TRIES, wine_env  # noqa: E402

GUI = os.path.join(ROOT, "build-dist", "wincrt_input.exe")
# Seconds: for wine to start on a loaded host, and for an answer that is to
# come at once (a search that went on would take far longer).
START = 120
ANSWER = 10
# Longer than a command line, and longer than the buffer that the library
# reads a Unix pipe ahead into (64 KB).
LONG_POSITIONS = ["position startpos moves e2e4" + " g8f6 g1f3 f6g8 f3g1" * n for n in (1000, 3500)]
LONGER_THAN_BUFFER = b"x" * 70000
# Under wine the program now and then ends with status -9, killed by a
# SIGKILL after it has written its bestmove and called ExitProcess (about
# once in 50 runs on a loaded host, the builds of before alike). Only wine
# sends that signal; the program never ends so by itself. That end is
# tried again, up to this often.
KILLED = -9
KILLED_TRIES = 3


def start_plain(exe):
    """The engine under plain wine, once it has answered isready; a start
    that wine did not make is made again."""
    for attempt in range(1, START_TRIES + 1):
        eng = Engine(["wine", exe], env=wine_env())
        try:
            eng.send("isready")
            eng.expect("readyok", START)
            return eng
        except EngineError as e:
            eng.close()
            if attempt == START_TRIES or eng.lines or "ShellExecuteEx failed" not in str(e):
                raise


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def gui_cases(exe):
    """wincrt_input.exe's cases, started through run-win.sh, which also sets
    up the wine prefix. Its output goes through a file: a wine server that
    this start brings up holds the writing end of a pipe as long as it runs."""
    with tempfile.TemporaryFile() as out:
        status = subprocess.run([os.path.join(HERE, "run-win.sh"), GUI, windows_path(exe)],
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                timeout=600).returncode
        out.seek(0)
        output = out.read().decode(errors="replace")
    sys.stdout.write(output)
    if status != 0 or "FAIL" in output or "ok " not in output:
        print("FAIL: wincrt_input.exe ended with status %d" % status)
        return False
    return True


def timed(eng, command, pattern, timeout):
    """Sends command, reads up to the line that matches; (lines, seconds)."""
    t = time.monotonic()
    eng.send(command)
    lines = eng.read_until(pattern, timeout)
    return lines, time.monotonic() - t


def unix_pipe(exe):
    """The engine under plain wine, on a Unix pipe."""
    failed = []

    def check(ok, what):
        print(("ok " if ok else "FAIL ") + what)
        if not ok:
            failed.append(what)

    eng = None
    doing = "the start"  # for the failure message when an answer does not come
    try:
        eng = start_plain(exe)
        doing = "go depth 9"
        lines, seconds = timed(eng, "go depth 9", r"bestmove .*", START)
        check(any(line.startswith("info depth 9 ") for line in lines),
              "go depth 9 reaches depth 9 with no more input (%.2f s)" % seconds)

        # The go comes into the library's buffer with its position: the
        # search must not take it for a line still waiting.
        doing = "position and go movetime 200 in one write"
        eng.send_raw(b"position startpos\ngo movetime 200\n")
        eng.expect(r"bestmove .*", ANSWER)
        check(True, "position and go movetime 200 in one write: bestmove")

        doing = "isready and stop during go infinite"
        eng.send("go infinite")
        eng.expect(r"info depth 1 .*", ANSWER)
        time.sleep(0.5)
        _, seconds = timed(eng, "isready", "readyok", ANSWER)
        check(True, "isready during go infinite answered in %.3f s" % seconds)
        _, seconds = timed(eng, "stop", r"bestmove .*", ANSWER)
        check(True, "stop during go infinite answered in %.3f s" % seconds)

        # A line longer than the buffer, and stop behind it in the same write.
        doing = "a line of 70,000 bytes and stop during go infinite"
        eng.send("go infinite")
        eng.expect(r"info depth 1 .*", ANSWER)
        t = time.monotonic()
        eng.send_raw(LONGER_THAN_BUFFER + b"\nstop\n")
        eng.expect(r"bestmove .*", ANSWER)
        check(True, "a line of 70,000 bytes and stop during go infinite: bestmove in %.3f s"
              % (time.monotonic() - t))

        # Its start fills the buffer while its line feed has not come: the
        # search deepens on (it stood still at depth 4 or so, its poll
        # waiting for the rest of the line); the poll drops the line unanswered.
        doing = "70,000 bytes of a line during go infinite, its line feed still to come"
        eng.send("go infinite")
        eng.expect(r"info depth 1 .*", ANSWER)
        eng.send_raw(LONGER_THAN_BUFFER)
        lines = eng.read_until(r"info depth 12 .*", START)
        check(True, "the search reaches depth 12 while 70,000 bytes of a line wait for their "
              "line feed")
        doing = "the line feed of the line, then stop"
        eng.send_raw(b"\nstop\nisready\n")
        lines = eng.read_until("readyok", ANSWER)
        check(lines[-2].startswith("bestmove "),
              "then its line feed and stop: bestmove, and nothing for the line: %r" % lines[-2:])

        # Between commands, refused whole: black stays to move, and none of
        # it is a command.
        doing = "over-long lines between commands"
        for long_position in LONG_POSITIONS:
            eng.send("position startpos moves e2e4")
            lines, _ = timed(eng, long_position + "\nisready", "readyok", ANSWER)
            check(lines == ["info string position line longer than 16383 characters; the "
                            "position is unchanged", "readyok"],
                  "a position line of %d characters refused: %r" % (len(long_position), lines[:3]))
            lines, _ = timed(eng, "go depth 3", r"bestmove .*", ANSWER)
            # After e2e4 black's pieces are all on ranks 7 and 8.
            check(lines[-1].split()[1][1] in "78", "then a black move: %s" % lines[-1])
        eng.send_raw(LONGER_THAN_BUFFER + b"\n")
        lines, _ = timed(eng, "isready", "readyok", ANSWER)
        check(lines == ["info string line longer than 16383 characters ignored", "readyok"],
              "a line of 70,000 bytes refused: %r" % lines[:3])

        doing = "the end of input during go infinite"
        for attempt in range(1, KILLED_TRIES + 1):
            if attempt > 1:
                eng.close()
                eng = start_plain(exe)
            eng.send("go infinite")
            eng.expect(r"info depth 1 .*", ANSWER)
            time.sleep(0.5)
            eng.close_input()
            t = time.monotonic()
            rest = eng.read_all(ANSWER)
            seconds = time.monotonic() - t
            status = eng.wait(ANSWER)
            if status != KILLED or attempt == KILLED_TRIES:
                break
            print("try %d of the end of input: wine killed the program as it ended (status %d)"
                  % (attempt, status))
        check(bool(rest) and rest[-1].startswith("bestmove") and status == 0,
              "end of input during go infinite: bestmove, the end of output in %.3f s, "
              "exit status %d" % (seconds, status))
    except EngineError as e:
        check(False, "%s: %s" % (doing, e))
    finally:
        if eng:
            eng.close()
    return not failed


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: %s PELIMORA_EXE" % sys.argv[0])
    exe = os.path.abspath(sys.argv[1])
    for path in (exe, GUI):
        if not os.path.exists(path):
            print("SKIP: %s has not been built" % path)
            sys.exit(77)
    ok = gui_cases(exe)
    ok = unix_pipe(exe) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
