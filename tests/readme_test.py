#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keeps README.md and the pages of docs/ true to the program.

    python3 tests/readme_test.py --engine build/pelimora --tools build --source .

- Sessions: a code block with lines that begin with "$ " shows commands and
  what they print. Those that are cheap are run and their output compared
  with what is shown: the engine (a UCI conversation, the lines typed told
  from the lines answered by their first word), build/perft to depth 6,
  build/bench, tests/setup-deps.sh --check and sha256sum -c in dist/. A
  line "..." stands for any lines; blank lines and the figures of "time"
  and "nps" (which follow the clock) are not compared, nor are the spaces
  that end a line, but for the engine's: those are its output, byte for
  byte.
- Commands: the same cheap commands shown in a code block without "$ " are
  run and must succeed, and so must a shell line that pipes its input into
  build/pelimora (answering each go with a bestmove).
- Match managers: each engine of a cutechess-cli or fastchess line (its
  cmd=, arg= or args=, dir=) is started as the match manager starts it, in
  a working folder of its own unless dir= names one, with $PWD the folder
  the line is typed in (the tree, or dist/ for a release program named by
  a relative path), and must answer uci with uciok. An engine that is not
  there (dist/ not built, stockfish not installed) is left out.
- Messages: every engine message quoted in the text or shown in a code block
  ("info string ...", "info depth ...", "bestmove ...", "id name ...", ...)
  must be one the engine prints, in the table of inputs below. A word in
  capitals stands for any text (W, N, REASON), "..." too, a figure for any
  figure, and [ ] encloses what may be left out.
- The options table (the table whose first column is "option") has a row
  for every option the engine announces, with its type, default and range,
  and every row of it is an option the engine announces; the version of CMakeLists.txt is the engine's, the
  README's and the newest of CHANGELOG.md; every link to a file or heading
  of the project leads somewhere.

Other code blocks, and commands it does not know (make, the long runs), are
left alone, so new sections need nothing here unless they quote a message
that the engine never prints.
"""
import argparse
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "uci"))
from engine import Engine, EngineError  # noqa: E402

ARGS = None

COMMANDS = {"uci", "isready", "setoption", "ucinewgame", "position", "go", "stop", "ponderhit",
            "quit", "debug", "register"}
ANSWER = re.compile(r"id |option |uciok$|readyok$|info |bestmove ")
MESSAGE = re.compile(r"(?:info string|info depth|bestmove|id name|id author|uciok|readyok)\b")
# The first words of messages, named in the text without a message.
BARE_WORDS = {"info string", "info depth", "bestmove", "id name", "id author"}
PERFT_CHEAP = 6

# Inputs that make the engine print every kind of message it has: each
# info string, search lines with and without a line, a mate.
CATALOGUE = [
    "uci",
    "isready",
    "position startpos",
    "go depth 3",
    "setoption name MultiPV value 0",
    "setoption name MultiPV value 2",
    "go depth 2",
    "setoption name MultiPV value 1",
    "position fen 7k/8/5K2/8/8/8/8/6Q1 w - - 0 1",
    "go depth 2",
    "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
    "go depth 1",
    "position startpos moves e2e4 e7e5 e1e3",
    "position startpos moves e2e4 e2",
    "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",
    # Lines longer than the 16383 characters of a command line
    "position startpos moves" + " g1f3 g8f6 f3g1 f6g8" * 1000,
    "x" * 20000,
] + ["position fen " + fen for fen in [
    "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
    "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkX - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kqKQ - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq x3 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQQBNR w KQkq - 0 1",
    "4k3/8/8/8/8/8/8/R3K3 b - - 0 1",
    "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",
]]
# Run with its address space limited, so that a big table cannot be had
# (and no time goes into clearing one).
MEMORY_LIMITED = ["setoption name Hash value 5000"]
MEMORY_LIMIT_MB = 64


def source_path(*parts):
    return os.path.join(ARGS.source, *parts)


def pages():
    """The pages checked: README.md and docs/*.md."""
    return [source_path("README.md")] + sorted(glob.glob(source_path("docs", "*.md")))


def relative(path):
    return os.path.relpath(path, ARGS.source)


class Page:
    """A Markdown page split into code blocks and the text around them."""

    def __init__(self, path):
        self.path = path
        self.blocks = []  # (first line number, [lines])
        self.text = []    # (line number, line) outside code blocks
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        fence = None
        block = None
        previous_blank = True
        for number, line in enumerate(lines, 1):
            if fence is not None:
                if line.strip().startswith("```"):
                    self.blocks.append(block)
                    fence = block = None
                else:
                    block[1].append(line[fence:] if line[:fence].strip() == "" else line.strip())
                continue
            if line.strip().startswith("```"):
                fence = len(line) - len(line.lstrip())
                block = (number + 1, [])
                continue
            indented = line.startswith("    ") and line.strip()
            if indented and (block is not None or previous_blank):
                if block is None:
                    block = (number, [])
                    self.blocks.append(block)
                block[1].append(line[4:])
            elif block is not None and not line.strip():
                block[1].append("")
            else:
                block = None
                self.text.append((number, line))
            previous_blank = not line.strip()

    def where(self, number):
        return "%s:%d" % (relative(self.path), number)

    def spans(self):
        """(line number, text) of every inline code span outside code blocks;
        a span may go on over a line break, within its paragraph."""
        found = []
        paragraph = []  # (line number, line)
        for number, line in self.text + [(None, "")]:
            if line.strip() and (not paragraph or paragraph[-1][0] == number - 1):
                paragraph.append((number, line.strip()))
                continue
            joined, starts = "", []
            for n, text in paragraph:
                starts.append((len(joined), n))
                joined += text + " "
            for m in re.finditer(r"`([^`]+)`", joined):
                found.append((max(n for start, n in starts if start <= m.start()),
                              " ".join(m.group(1).split())))
            paragraph = [(number, line.strip())] if line.strip() else []
        return found


def sessions(page):
    """(where, command, shown output lines) of every "$ " line of the code blocks."""
    found = []
    for first, lines in page.blocks:
        current = None
        for offset, line in enumerate(lines):
            if line.startswith("$ "):
                current = (page.where(first + offset), line[2:].strip(), [])
                found.append(current)
            elif current is not None:
                current[2].append(line)
    return found


def plain_commands(page):
    """(where, command) of the lines of code blocks without "$ " lines,
    each without its comment; a line ending in a backslash goes on in the
    next one."""
    found = []
    for first, lines in page.blocks:
        if any(line.startswith("$ ") for line in lines):
            continue
        start, parts = None, []
        for offset, line in enumerate(lines):
            command = re.sub(r"\s+#.*$", "", line).strip()
            if start is None:
                start = offset
            if command.endswith("\\"):
                parts.append(command[:-1].strip())
                continue
            command = " ".join(parts + [command]).strip()
            if command:
                found.append((page.where(first + start), command))
            start, parts = None, []
    return found


def normalise(line, ends=False):
    return re.sub(r"\b(time|nps) \d+", r"\1 _", line if ends else line.rstrip())


def compare(shown, actual, ends=False):
    """None when the actual lines are what is shown ("..." standing for any
    lines), else both, for the failure message; with ends, the spaces that
    end the lines are compared too."""
    shown = [normalise(line, ends) for line in shown if line.strip()]
    actual = [normalise(line, ends) for line in actual if line.strip()]

    def match(i, j):
        if i == len(shown):
            return j == len(actual)
        if shown[i] == "...":
            return any(match(i + 1, k) for k in range(j, len(actual) + 1))
        return j < len(actual) and shown[i] == actual[j] and match(i + 1, j + 1)

    if match(0, 0):
        return None
    return "shown:\n  %s\nprinted:\n  %s" % ("\n  ".join(map(repr, shown)),
                                              "\n  ".join(map(repr, actual)))


def is_engine(word):
    return os.path.basename(word).startswith("pelimora") and not word.endswith(".sh")


def tool(word):
    """The tool of the build that a command's first word names, or None."""
    for name in ("perft", "bench"):
        if word in ("build/" + name, "./build/" + name):
            return os.path.join(ARGS.tools, name)
    return None


def cheap_command(command):
    """(argument list, working folder) for a command this test runs, or None."""
    words = command.split()
    if not words:
        return None
    program = tool(words[0])
    if program:
        if words[0].endswith("perft") and (len(words) < 2 or not words[1].isdigit()
                                           or int(words[1]) > PERFT_CHEAP):
            return None
        return [program] + words[1:], ARGS.source
    if words == ["tests/setup-deps.sh", "--check"]:
        return [source_path("tests", "setup-deps.sh"), "--check"], ARGS.source
    if words[:2] == ["sha256sum", "-c"] and words[-1] == "SHA256SUMS":
        return words, source_path("dist")
    piped = re.fullmatch(r"(.*\|\s*)(?:\./)?build/pelimora", command)
    if piped:
        return ["bash", "-c", piped.group(1) + shlex.quote(ARGS.engine)], ARGS.source
    return None


MATCH_MANAGERS = ("cutechess-cli", "fastchess")


def match_engines(command):
    """The engines of a match manager's command line, each a dict of its
    settings (cmd, dir, name, ...; args a list), or None for another command."""
    try:
        words = shlex.split(command)
    except ValueError:
        return None
    if not words or words[0] not in MATCH_MANAGERS:
        return None
    engines, current = [], None
    for word in words[1:]:
        if word.startswith("-"):
            current = {"args": []} if word == "-engine" else None
            if current is not None:
                engines.append(current)
        elif current is not None and "=" in word:
            key, _, value = word.partition("=")
            if key == "arg":
                current["args"].append(value)
            elif key == "args":
                current["args"] += shlex.split(value)
            else:
                current[key] = value
    return engines


def typed_in(engine):
    """The folder a match manager's line is typed in: the tree, or dist/
    when the engine is a release program named by a relative path."""
    cmd = engine.get("cmd", "")
    if "/" in cmd and not os.path.isabs(cmd) and not os.path.exists(source_path(cmd)) \
            and os.path.exists(source_path("dist", cmd)):
        return source_path("dist")
    return ARGS.source


def start_engine_as_manager(test, where, engine):
    """Starts an engine of a match manager's line as the manager does and
    checks that it answers uci; False when its program is not there."""
    folder = typed_in(engine)

    def expand(text):
        return text.replace("${PWD}", folder).replace("$PWD", folder)

    cmd = expand(engine.get("cmd", ""))
    if "/" in cmd:
        program = cmd if os.path.isabs(cmd) else os.path.join(folder, cmd)
        program = program if os.access(program, os.X_OK) else None
    else:
        program = shutil.which(cmd) if cmd else None
    if program is None:
        print("not run, %s is not there: engine %s of %s" % (cmd or "(no cmd)",
                                                              engine.get("name", "?"), where))
        return False
    with tempfile.TemporaryDirectory() as elsewhere:
        cwd = expand(engine["dir"]) if "dir" in engine else elsewhere
        cwd = os.path.join(folder, cwd)
        proc = subprocess.run([program] + [expand(a) for a in engine["args"]], cwd=cwd,
                              input=b"uci\nquit\n", stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
    out = proc.stdout.decode(errors="replace")
    test.assertTrue("uciok" in out.split(), "%s: the engine %s, started in %s as a match manager "
                  "starts it, did not answer uci:\n%s" % (where, cmd, cwd, out))
    return True


def run_cheap(test, argv, folder):
    """The output lines of a command, after checking that it succeeded."""
    if folder.endswith("dist") and not os.path.exists(os.path.join(folder, "SHA256SUMS")):
        print("not run, dist/ has not been built: %s" % " ".join(argv))
        return None
    proc = subprocess.run(argv, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=300)
    out = proc.stdout.decode(errors="replace")
    test.assertEqual(proc.returncode, 0, "%s exited with %d:\n%s" % (" ".join(argv),
                                                                     proc.returncode, out))
    return out.splitlines()


def uci_steps(lines):
    """A shown engine session as steps: (lines to send, lines shown in answer)."""
    steps = []
    for line in lines:
        if not line.strip():
            continue
        word = line.split()[0]
        if word in COMMANDS:
            waiting = steps and steps[-1][0][-1].startswith("go") and not finishes(steps[-1][0][-1])
            if waiting and word in ("stop", "quit"):
                steps[-1][0].append(line.strip())
            else:
                steps.append(([line.strip()], []))
        elif line.strip() == "..." or ANSWER.match(line):
            if not steps:
                raise AssertionError("an answer before the first command: %r" % line)
            steps[-1][1].append(line)
        else:
            raise AssertionError("neither a command nor an answer of the engine: %r" % line)
    return steps


def finishes(go_line):
    """Whether a go command ends by itself, without stop."""
    words = go_line.split()
    return not ({"infinite", "ponder", "mate"} & set(words)) and (
        {"depth", "nodes", "movetime", "wtime", "btime"} & set(words))


def converse(eng, sent):
    """Sends one step's lines and returns what the engine answered to them."""
    first = len(eng.lines)
    for line in sent:
        eng.send(line)
    last = sent[-1].split()[0]
    if last == "quit":
        eng.close_input()
        eng.read_all(60)
        if eng.wait(60) != 0:
            raise AssertionError("the engine exited with status %d" % eng.proc.returncode)
        return eng.lines[first:]
    if last in ("go", "stop"):
        eng.expect(r"bestmove.*", 60)
    elif last == "uci":
        eng.expect("uciok", 60)
    elif last == "isready":
        eng.expect("readyok", 60)
    else:
        # Commands without an answer: isready shows that they are done.
        eng.send("isready")
        eng.expect("readyok", 60)
        return eng.lines[first:-1]
    return eng.lines[first:]


def placeholder_pattern(quote):
    """A regular expression for a quoted message: words in capitals, and
    "...", stand for any text, a figure for any figure (it depends on the
    host and the input); [ ] encloses what may be missing."""
    parts = []
    for token in re.findall(r"\.\.\.|\[|\]|\b[A-Z]+\b|\d+|.", quote.strip()):
        if token.isdigit():
            parts.append(r"\d+")
        elif token == "...":
            parts.append(".*")
        elif token == "[":
            parts.append("(?:")
        elif token == "]":
            parts.append(")?")
        elif re.fullmatch(r"[A-Z]+", token):
            parts.append("(?:%s|\\S.*?)" % token)
        else:
            parts.append(re.escape(token))
    return re.compile("".join(parts))


def catalogue_lines():
    """Every line the engine prints for the inputs of the catalogue."""
    out = []
    with Engine([ARGS.engine]) as eng:
        for line in CATALOGUE:
            out += converse(eng, [line])
    wrapper = ("import os, resource, sys; limit = %d << 20; "
               "resource.setrlimit(resource.RLIMIT_AS, (limit, limit)); "
               "os.execv(sys.argv[1], sys.argv[1:])" % MEMORY_LIMIT_MB)
    with Engine([sys.executable, "-c", wrapper, ARGS.engine]) as eng:
        for line in MEMORY_LIMITED:
            out += converse(eng, [line])
    return [line.rstrip() for line in out]


class ReadmeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pages = [Page(path) for path in pages()]
        cls.catalogue = catalogue_lines()

    def test_engine_sessions_print_what_they_show(self):
        ran = 0
        for page in self.pages:
            for where, command, shown in sessions(page):
                words = command.split()
                if len(words) != 1 or not is_engine(words[0]):
                    continue
                with self.subTest(where=where):
                    ran += 1
                    steps = uci_steps(shown)
                    eng = Engine([ARGS.engine])
                    try:
                        for sent, answer in steps:
                            difference = compare(answer, converse(eng, sent), ends=True)
                            if difference:
                                self.fail("%s, after %s\n%s" % (where, " / ".join(sent),
                                                                difference))
                    except EngineError as e:
                        self.fail("%s: %s" % (where, e))
                    finally:
                        eng.close()
        self.assertGreater(ran, 0, "the README shows no engine session")

    def test_commands_print_what_they_show(self):
        for page in self.pages:
            for where, command, shown in sessions(page):
                cheap = cheap_command(command)
                if cheap is None:
                    continue
                with self.subTest(where=where):
                    out = run_cheap(self, *cheap)
                    if out is not None:
                        difference = compare(shown, out)
                        if difference:
                            self.fail("%s: %s\n%s" % (where, command, difference))

    def test_commands_without_output_succeed(self):
        for page in self.pages:
            for where, command in plain_commands(page):
                cheap = cheap_command(command)
                if cheap is None:
                    continue
                with self.subTest(where=where):
                    out = run_cheap(self, *cheap)
                    if cheap[0][0] == "bash" and re.search(r"\bgo\b", command):
                        self.assertTrue(any(line.startswith("bestmove ") for line in out),
                                        "%s: %s gave no bestmove:\n%s"
                                        % (where, command, "\n".join(out)))

    def test_match_managers_start_their_engines(self):
        ran = 0
        for page in self.pages:
            for where, command in plain_commands(page):
                for engine in match_engines(command) or []:
                    with self.subTest(where=where, engine=engine.get("name", engine.get("cmd"))):
                        ran += start_engine_as_manager(self, where, engine)
        print("match manager engines started: %d" % ran)

    def test_quoted_messages_are_printed_by_the_engine(self):
        quotes = []
        for page in self.pages:
            quotes += [(page.where(n), text) for n, text in page.spans()]
            for first, lines in page.blocks:
                if any(line.startswith("$ ") for line in lines):
                    continue  # sessions are run as they stand
                quotes += [(page.where(first + i), line) for i, line in enumerate(lines)]
        checked = 0
        for where, quote in quotes:
            if not MESSAGE.match(quote.strip()) or quote.strip() in BARE_WORDS:
                continue
            checked += 1
            pattern = placeholder_pattern(quote)
            with self.subTest(where=where, quote=quote):
                self.assertTrue(any(pattern.fullmatch(line) for line in self.catalogue),
                                "%s quotes %r, which the engine does not print (it prints, "
                                "for the inputs of this test:\n  %s)"
                                % (where, quote, "\n  ".join(sorted(set(self.catalogue)))))
        self.assertGreater(checked, 0)

    def test_options_table_names_every_option(self):
        rows = options_table(self.pages[0])
        self.assertTrue(rows, "README.md has no table whose first column is option")
        announced = [line for line in self.catalogue if line.startswith("option name ")]
        self.assertTrue(announced)
        names = set()
        for line in announced:
            m = re.fullmatch(r"option name (.+?) type (\S+)(?: default (\S*))?"
                             r"(?: min (-?\d+) max (-?\d+))?(?: .*)?", line)
            self.assertIsNotNone(m, line)
            name, kind, default, low, high = m.groups()
            names.add(name)
            with self.subTest(option=name):
                self.assertIn(name, rows, "README.md has no row for the option %s" % name)
                row = rows[name]
                expected = kind if low is None else "%s %s … %s" % (kind, low, high)
                self.assertEqual(row[1], expected, "type of %s" % name)
                self.assertEqual(row[2], default or "", "default of %s" % name)
        for name in rows:
            with self.subTest(row=name):
                self.assertIn(name, names, "README.md's options table has a row for %s, which "
                              "the engine does not announce" % name)

    def test_version_is_the_one_of_the_build(self):
        with open(source_path("CMakeLists.txt")) as f:
            m = re.search(r"^project\(pelimora VERSION (\S+)", f.read(), re.M)
        self.assertIsNotNone(m, "no version in the project line of CMakeLists.txt")
        version = m.group(1)
        self.assertIn("id name Pelimora %s RT" % version, self.catalogue)
        with open(source_path("README.md")) as f:
            self.assertIn("Pelimora %s" % version, f.read())
        with open(source_path("CHANGELOG.md")) as f:
            headings = re.findall(r"^## (\S+)", f.read(), re.M)
        self.assertEqual(headings[:1], [version], "the newest release of CHANGELOG.md")

    def test_links_lead_somewhere(self):
        for page in self.pages:
            for number, line in page.text:
                for target in re.findall(r"\]\(([^)\s]+)\)", line):
                    if re.match(r"[a-z]+:", target):
                        continue
                    path, _, anchor = target.partition("#")
                    with self.subTest(where=page.where(number), target=target):
                        full = os.path.normpath(os.path.join(os.path.dirname(page.path), path))
                        self.assertTrue(os.path.exists(full), "%s: no file %s"
                                        % (page.where(number), target))
                        if anchor and full.endswith(".md"):
                            self.assertIn(anchor, anchors(full), "%s: no heading #%s in %s"
                                          % (page.where(number), anchor, path or page.path))


def options_table(page):
    """The rows of the page's options table, the table whose header's first
    cell is "option": {name: cells}, the name without backticks."""
    rows, inside = {}, False
    for _, line in page.text:
        if not line.startswith("|"):
            inside = False
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[0].lower() == "option":
            inside = True
        elif inside and not re.fullmatch(r":?-+:?", cells[0]):
            rows.setdefault(cells[0].strip("`"), cells)
    return rows


def anchors(path):
    """The anchors a Markdown renderer gives the headings of a page."""
    with open(path, encoding="utf-8") as f:
        headings = re.findall(r"^#+ (.+)$", f.read(), re.M)
    return {re.sub(r"[^\w\- ]", "", h.strip().lower()).replace(" ", "-") for h in headings}


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True, help="the engine binary")
    parser.add_argument("--tools", required=True, help="the folder of perft and bench")
    parser.add_argument("--source", required=True, help="the source folder")
    ARGS, rest = parser.parse_known_args()
    ARGS.engine, ARGS.tools, ARGS.source = (os.path.abspath(p) for p in
                                            (ARGS.engine, ARGS.tools, ARGS.source))
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
