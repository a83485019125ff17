#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""dist/pelimora.wasm in a real browser, through web/engine/client.mjs and
its Web Worker: a page served here (headless Chromium) runs a session and
sends back every line the engine wrote. The engine must hear isready and
stop while it searches, search node for node like build/pelimora, and end
on quit, which the page hears. A page served without the cross-origin
isolation headers must be told, by engineSupport(), which two it needs.

    browser_test.py --reference build/pelimora [--wasm dist/pelimora.wasm]

Exits with 77 (skipped) when Chromium or the module is missing.
"""
import argparse
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "uci"))
from engine import Engine  # noqa: E402

WASM = REFERENCE = CHROMIUM = None  # from the command line
TIMEOUT = 180  # seconds for a page's whole session, on a slow host

ISOLATION = {"Cross-Origin-Opener-Policy": "same-origin",
             "Cross-Origin-Embedder-Policy": "require-corp"}

# The fixed search whose lines must be build/pelimora's.
SEARCH = ["ucinewgame", "position startpos moves e2e4 e7e5 g1f3", "go depth 8"]

# The page: commands, and the lines to wait for before going on. The
# isready during go infinite must be answered before any bestmove.
PAGE = """<!doctype html><meta charset="utf-8"><script type="module">
import { engineSupport, startEngine } from '/web/engine/client.mjs';
const report = (result) => fetch('/result', { method: 'POST', body: JSON.stringify(result) });
const support = engineSupport();
if (support !== null) {
  report({ support });
} else {
  const lines = [];
  let waiting = null, exited;
  const exit = new Promise((done) => { exited = done; });
  const engine = startEngine({
    workerUrl: '/web/engine/worker.mjs', wasmUrl: '/dist/pelimora.wasm',
    onLine: (line) => {
      lines.push(line);
      if (waiting && waiting.pattern.test(line)) { const w = waiting; waiting = null; w.done(); }
    },
    onError: (text) => report({ error: text, lines }),
    onExit: (status) => exited(status),
  });
  const until = (pattern) => new Promise((done) => { waiting = { pattern, done }; });
  const steps = %s;
  for (const [command, pattern] of steps) {
    const answered = pattern ? until(new RegExp(pattern)) : null;
    engine.send(command);
    if (answered) await answered;
  }
  engine.send('quit');
  const status = await exit;
  engine.terminate();
  report({ support, lines, exit: status });
}
</script>"""

STEPS = [
    ["uci", "^uciok$"],
    ["isready", "^readyok$"],
    ["position startpos moves d2d4", None],
    ["go infinite", "^info depth 4 "],
    ["isready", "^readyok$|^bestmove"],
    ["stop", "^bestmove"],
] + [[c, None] for c in SEARCH[:-1]] + [[SEARCH[-1], "^bestmove"]]


class Server(http.server.ThreadingHTTPServer):
    def __init__(self, isolated):
        super().__init__(("127.0.0.1", 0), Handler)
        self.isolated = isolated
        self.result = None
        self.arrived = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    FILES = {"/dist/pelimora.wasm": "application/wasm"}
    for name in ("client.mjs", "worker.mjs", "host.mjs"):
        FILES["/web/engine/" + name] = "text/javascript"

    def log_message(self, *args):
        pass

    def send_body(self, body, kind):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        if self.server.isolated:
            for name, value in ISOLATION.items():
                self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/":
            self.send_body((PAGE % json.dumps(STEPS)).encode(), "text/html")
        elif self.path in self.FILES:
            name = WASM if self.path == "/dist/pelimora.wasm" else ROOT + self.path
            with open(name, "rb") as f:
                self.send_body(f.read(), self.FILES[self.path])
        else:
            self.send_error(404)

    def do_POST(self):
        length = int(self.headers["Content-Length"])
        self.server.result = json.loads(self.rfile.read(length))
        self.send_body(b"", "text/plain")
        self.server.arrived.set()


def run_page(isolated):
    """What the page reported, or a failure when it did not within TIMEOUT."""
    server = Server(isolated)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="pelimora-chromium.")
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    browser = subprocess.Popen(
        [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--disable-extensions", "--user-data-dir=" + profile, url],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        arrived = server.arrived.wait(TIMEOUT)
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        server.server_close()
        shutil.rmtree(profile, ignore_errors=True)
    if not arrived:
        raise AssertionError("the page sent nothing back within %d s" % TIMEOUT)
    return server.result


def without_clock(lines):
    return [re.sub(r" (time|nps) \d+", "", line) for line in lines]


class Browser(unittest.TestCase):
    def test_session(self):
        result = run_page(isolated=True)
        self.assertNotIn("error", result, result)
        self.assertIsNone(result["support"])
        lines = result["lines"]
        self.assertEqual(lines[0], "id name Pelimora 1.2 RT")
        # isready was answered during the search, stop ended it.
        after_infinite = lines[lines.index("readyok") + 1:]
        self.assertIn("readyok", after_infinite, lines)
        answer = after_infinite.index("readyok")
        self.assertFalse(any(l.startswith("bestmove") for l in after_infinite[:answer]), lines)
        self.assertTrue(any(l.startswith("info depth") for l in after_infinite[:answer]), lines)
        stopped = next(i for i, l in enumerate(after_infinite) if l.startswith("bestmove"))
        self.assertRegex(after_infinite[stopped], r"^bestmove \S+ ponder \S+$")
        # Then the fixed search, line for line.
        with Engine([REFERENCE]) as eng:
            for command in SEARCH:
                eng.send(command)
            expected = eng.read_until(r"bestmove .*", timeout=120)
        self.assertEqual(without_clock(after_infinite[stopped + 1:]), without_clock(expected))
        # quit ends the engine, and the page hears it.
        self.assertEqual(result["exit"], 0)

    def test_page_without_isolation(self):
        support = run_page(isolated=False)["support"]
        self.assertIsNotNone(support)
        for name, value in ISOLATION.items():
            self.assertIn("%s: %s" % (name, value), support)


def main():
    global WASM, REFERENCE, CHROMIUM
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--wasm", default=os.path.join(ROOT, "dist", "pelimora.wasm"))
    parser.add_argument("--reference", default=os.path.join(ROOT, "build", "pelimora"))
    args, rest = parser.parse_known_args()
    WASM, REFERENCE = os.path.abspath(args.wasm), args.reference
    CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
    if not CHROMIUM:
        print("SKIP: Chromium is not installed")
        return 77
    if not os.path.exists(WASM):
        print("SKIP: %s has not been built" % WASM)
        return 77
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    sys.exit(main())
