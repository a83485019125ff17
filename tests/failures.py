#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What each failed test of the last ctest run printed, at its most telling.

ctest prints a failed test's output where the test ended, long before its
summary; a log cut to its last lines (a CI page, a tail) keeps only the
summary. This prints, after it, each failed test's name and the part of its
output that tells why: each failed case of a TAP test (the page's suites)
with its place and reason, or else the output's last lines. A browser
suite that failed once and passed when run again (web/tests/once-more.mjs)
is named too, with its first run's reason.

    tests/failures.py [BUILD_DIR]      (build/ by default)
"""
import re
import sys
from pathlib import Path

TAIL = 10
# The lines of a TAP failure's record worth reading.
TAP_KEYS = re.compile(r'^\s*(location|error|expected|actual|operator|code):')


# The line web/tests/once-more.mjs writes before it runs a failed suite again.
RUN_AGAIN = re.compile(r'^# \S+ failed \(exit \d+\); the failure is above\. Running it once more\.$')


def outputs(log):
    """(name, failed, output lines) of each test in a LastTest.log text."""
    blocks = re.split(r'^(?=\d+/\d+ Testing: )', log, flags=re.MULTILINE)
    for block in blocks:
        head = re.match(r'\d+/\d+ Testing: (.+)', block)
        if not head:
            continue
        failed = bool(re.search(r'^Test Failed\.', block, re.MULTILINE))
        body = block.split('Output:\n' + '-' * 58 + '\n', 1)[-1]
        body = body.split('<end of output>', 1)[0]
        yield head.group(1).strip(), failed, body.splitlines()


def first_runs(lines):
    """The lines of a suite's first run, when it failed and ran again."""
    for i, line in enumerate(lines):
        if RUN_AGAIN.match(line):
            return lines[:i]
    return None


def telling(lines):
    """A TAP output's failed cases, each with its reason and place (not the
    suites that failed because a case did); any other output's last lines."""
    out = []
    for i, line in enumerate(lines):
        if not re.match(r'^\s*not ok ', line):
            continue
        record = []
        for more in lines[i + 1:i + 200]:
            if re.match(r'^\s*\.\.\.\s*$', more):
                break
            record.append(more)
        if any("failureType: 'subtestsFailed'" in r for r in record):
            continue
        out.append(line.strip())
        for j, r in enumerate(record):
            if TAP_KEYS.match(r):
                # A message of several lines follows its key.
                more = record[j + 1:j + 4] if r.rstrip().endswith(('|-', '>-', '|')) else []
                out.extend('  ' + x.strip() for x in [r] + more)
    return out or lines[-TAIL:]


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else 'build')
    log = build / 'Testing' / 'Temporary' / 'LastTest.log'
    if not log.exists():
        return 0
    tests = list(outputs(log.read_text(errors='replace')))
    shown = False
    for name, failed, lines in tests:
        first = first_runs(lines)
        if first is not None and not failed:
            print(f'==== {name} failed once and passed when run again; the first time:')
        elif failed:
            print(f'==== {name} failed; what it printed that tells why:')
        else:
            continue
        shown = True
        for line in telling(first if first is not None else lines):
            print(f'  {line[:400]}')
    if shown:
        print(f'==== the whole output of each test: {log.resolve()}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
