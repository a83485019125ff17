# SPDX-License-Identifier: GPL-3.0-or-later
"""Starting a Windows program under plain wine, as the tests do besides
run-win.sh: the environment run-win.sh sets, and the start that wine never
made, which is made again.

Wine starts a program through its start.exe, and now and then, with other
programs running in the same prefix, that fails before the program runs:
it says "ShellExecuteEx failed: ..." on standard error and ends with status
1, none of the program's input read. The programs the tests start say
nothing on standard error and end with status 0, or 1 with what failed on
standard output.
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
START_TRIES = 5


def wine_env():
    """What run-win.sh sets, for a start without its relay."""
    env = dict(os.environ)
    env.setdefault("WINEPREFIX", os.path.join(ROOT, "build-dist", "wine"))
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    return env


def not_started(status, output, errors):
    """True when wine did not start the program: it gave no output and wine
    said that its start failed."""
    return status == 1 and not output and "ShellExecuteEx failed" in errors
