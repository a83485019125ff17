# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives a UCI engine through a pipe, for the transcript, game and
hostile-input tests.

    eng = Engine(["build/pelimora"])
    eng.send("isready")
    eng.expect("readyok")
    eng.close()

The engine command is a list; a wrapper (wine, a relay) goes in front.
"""
import os
import re
import select
import subprocess
import time


class EngineError(AssertionError):
    pass


class EngineGone(EngineError, BrokenPipeError):
    """A write to an engine that has closed its input (has ended): the
    message says how it ended. Still a BrokenPipeError for the callers
    that expect one."""


class Engine:
    def __init__(self, command, env=None):
        self.command = list(command)
        self.proc = subprocess.Popen(
            self.command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, env=env, bufsize=0)
        self._buffer = b""
        self.lines = []  # every line read so far, in order

    def send(self, text):
        """Writes text and a line feed (raw bytes are sent as they are)."""
        self.send_raw(text if isinstance(text, bytes) else text.encode() + b"\n")

    def send_raw(self, data):
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise EngineGone("the engine's input is closed; %s" % self.end_report()) from None

    def close_input(self):
        self.proc.stdin.close()

    def readline(self, timeout=10.0):
        """The next output line without its line feed, or None at end of output.
        Raises EngineError when nothing complete arrives within timeout."""
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise EngineError("no line within %.1f s; so far: %r" % (timeout, self.lines[-5:]))
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 65536)
            if not chunk:
                if self._buffer:
                    line, self._buffer = self._buffer, b""
                    self.lines.append(line.decode(errors="replace"))
                    return self.lines[-1]
                return None
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        self.lines.append(line.decode(errors="replace"))
        return self.lines[-1]

    def expect(self, pattern, timeout=10.0):
        """Reads lines until one matches the regular expression (fully);
        returns the match. Lines before it are kept in self.lines."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern)
        while True:
            line = self.readline(max(0.0, deadline - time.monotonic()))
            if line is None:
                raise EngineError("output ended while waiting for %r; %s"
                                  % (pattern, self.end_report()))
            m = regex.fullmatch(line)
            if m:
                return m

    def read_until(self, pattern, timeout=10.0):
        """Lines up to and including the first that matches the pattern."""
        start = len(self.lines)
        self.expect(pattern, timeout)
        return self.lines[start:]

    def read_all(self, timeout=10.0):
        """Every remaining line up to the end of output."""
        out = []
        while True:
            line = self.readline(timeout)
            if line is None:
                return out
            out.append(line)

    def end_report(self, timeout=5.0):
        """How the engine ended, for the error when its output ends early:
        its exit status and what it wrote on standard error. Waits at most
        timeout seconds for each: a wine server that the engine's start
        brought up may hold standard error open after the engine has ended."""
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            status = None
        if status is None:
            said = "still running %.1f s after its output ended" % timeout
        elif status < 0:
            said = "killed by signal %d" % -status
        else:
            said = "exit status %d" % status
        err = b""
        deadline = time.monotonic() + (timeout if status is None else 1.0)
        stream = self.proc.stderr
        while stream is not None and not stream.closed:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([stream.fileno()], [], [], left)[0]:
                break
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                break
            err += chunk
        text = err.decode(errors="replace").strip()
        return "%s; standard error: %s" % (said, repr(text[-2000:]) if text else "nothing")

    def wait(self, timeout=10.0):
        """Exit status, after the process has ended."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise EngineError("engine still running after %.1f s" % timeout)

    def close(self):
        if self.proc.poll() is None:
            try:
                self.send("quit")
                self.proc.stdin.close()
            except (BrokenPipeError, OSError):
                pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                f.close()
            except OSError:  # what the input still held cannot be written
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def transcript(command, text, timeout=20.0):
    """Feeds a whole input text (then end of input) and returns
    (output lines, exit status). Standard error is not kept: a wine server
    that the command starts holds it open long after the engine has ended."""
    proc = subprocess.run(list(command), input=text if isinstance(text, bytes) else text.encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
    return proc.stdout.decode(errors="replace").splitlines(), proc.returncode
