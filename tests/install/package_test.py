#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian packages of dist/, made by make dist (packaging/make-deb.sh):
their control fields, their contents with owners, modes and times, the
files in them against the ones they come from, the program in each
started as a UCI engine, lintian, and their lines in dist/SHA256SUMS.

    python3 package_test.py --dist dist --version 1.2

Exits with 77, which CTest counts as skipped, when the packages have not
been built (make dist).
"""
import argparse
import email.utils
import gzip
import hashlib
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import unittest

sys.dont_write_bytecode = True  # keep the source tree clean

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "uci"))
from engine import transcript  # noqa: E402

DIST = VERSION = None

# Debian architecture, the release program it is made from, and the
# script that starts that program here (none: started directly).
PACKAGES = [
    ("amd64", "pelimora-linux-x64", None),
    ("i386", "pelimora-linux-x86", None),
    ("arm64", "pelimora-linux-arm64", os.path.join(ROOT, "tests", "dist", "run-arm64.sh")),
]

# Every entry of each package: path, mode, and the file of the source
# tree that it holds as it is (None: checked on its own).
CONTENTS = [
    ("./", "drwxr-xr-x", None),
    ("./usr/", "drwxr-xr-x", None),
    ("./usr/games/", "drwxr-xr-x", None),
    ("./usr/games/pelimora", "-rwxr-xr-x", None),
    ("./usr/share/", "drwxr-xr-x", None),
    ("./usr/share/doc/", "drwxr-xr-x", None),
    ("./usr/share/doc/pelimora/", "drwxr-xr-x", None),
    ("./usr/share/doc/pelimora/changelog.gz", "-rw-r--r--", None),
    ("./usr/share/doc/pelimora/copyright", "-rw-r--r--", "packaging/copyright"),
    ("./usr/share/lintian/", "drwxr-xr-x", None),
    ("./usr/share/lintian/overrides/", "drwxr-xr-x", None),
    ("./usr/share/lintian/overrides/pelimora", "-rw-r--r--", "packaging/lintian-overrides"),
    ("./usr/share/man/", "drwxr-xr-x", None),
    ("./usr/share/man/man6/", "drwxr-xr-x", None),
    ("./usr/share/man/man6/pelimora.6.gz", "-rw-r--r--", None),
]


def deb_path(arch):
    return os.path.join(DIST, "pelimora_%s_%s.deb" % (VERSION, arch))


def run(command):
    return subprocess.run(command, capture_output=True, check=True).stdout


def control_fields(deb):
    """The control file's fields, continuation lines joined."""
    fields, name = {}, None
    for line in run(["dpkg-deb", "--field", deb]).decode().splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        else:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def members(deb, which):
    """name -> (TarInfo, bytes) of the data (--fsys-tarfile) or control
    (--ctrl-tarfile) archive."""
    data = run(["dpkg-deb", which, deb])
    out = {}
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        for info in tar.getmembers():
            body = tar.extractfile(info).read() if info.isfile() else None
            out[info.name] = (info, body)
    return out


def build_id(path):
    m = re.search(r"BuildID\[sha1\]=([0-9a-f]+)", run(["file", "-b", path]).decode())
    return m.group(1) if m else None


def source_file(relative):
    with open(os.path.join(ROOT, relative), "rb") as f:
        return f.read()


def gzip_header_is_plain(data):
    """gzip -n: no file name and no time in the header."""
    flags, mtime = data[3], int.from_bytes(data[4:8], "little")
    return data[:3] == b"\x1f\x8b\x08" and not flags & 0x08 and mtime == 0


class Package(unittest.TestCase):
    def test_control_fields(self):
        for arch, _, _ in PACKAGES:
            with self.subTest(arch):
                fields = control_fields(deb_path(arch))
                for name, value in [("Package", "pelimora"), ("Version", VERSION),
                                    ("Architecture", arch), ("Section", "games"),
                                    ("Priority", "optional")]:
                    self.assertEqual(fields.get(name), value, name)
                self.assertRegex(fields.get("Maintainer", ""), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
                self.assertRegex(fields.get("Description", ""), r"^\S.*\n ")
                self.assertRegex(fields.get("Installed-Size", ""), r"^[1-9][0-9]*$")
                # The programs are static: nothing to depend on.
                for name in ("Depends", "Pre-Depends", "Recommends"):
                    self.assertNotIn(name, fields)

    def test_contents(self):
        """--contents lists exactly these entries, each owned by root, all
        of them with the one time of the changelog's entry."""
        for arch, _, _ in PACKAGES:
            with self.subTest(arch):
                listing = run(["dpkg-deb", "--contents", deb_path(arch)]).decode().splitlines()
                entries = [line.split() for line in listing]
                self.assertEqual([(e[5], e[0]) for e in entries],
                                 [(path, mode) for path, mode, _ in CONTENTS])
                self.assertEqual({e[1] for e in entries}, {"root/root"})
                self.assertEqual(len({(e[3], e[4]) for e in entries}), 1, listing)

    def test_files(self):
        for arch, program, _ in PACKAGES:
            with self.subTest(arch):
                data = members(deb_path(arch), "--fsys-tarfile")
                for path, _, source in CONTENTS:
                    if source:
                        self.assertEqual(data[path][1], source_file(source), path)
                page = data["./usr/share/man/man6/pelimora.6.gz"][1]
                self.assertTrue(gzip_header_is_plain(page))
                self.assertEqual(gzip.decompress(page), source_file("man/pelimora.6"))

                changelog = data["./usr/share/doc/pelimora/changelog.gz"][1]
                self.assertTrue(gzip_header_is_plain(changelog))
                text = gzip.decompress(changelog).decode()
                self.assertTrue(text.startswith("pelimora (%s) unstable; urgency=" % VERSION),
                                text)
                stamp = re.search(r"^ -- .+ <.+>  (.+)$", text, re.M).group(1)
                self.assertEqual(email.utils.parsedate_to_datetime(stamp).timestamp(),
                                 data["./usr/games/pelimora"][0].mtime)

    def test_md5sums(self):
        for arch, _, _ in PACKAGES:
            with self.subTest(arch):
                deb = deb_path(arch)
                data = members(deb, "--fsys-tarfile")
                sums = members(deb, "--ctrl-tarfile")["./md5sums"][1].decode()
                listed = dict(reversed(line.split("  ", 1)) for line in sums.splitlines())
                files = {name[2:]: hashlib.md5(body).hexdigest()
                         for name, (info, body) in data.items() if info.isfile()}
                self.assertEqual(listed, files)

    def test_program(self):
        """The release program, stripped: the same build (build id), no
        symbols, and it starts and answers uci."""
        for arch, program, runner in PACKAGES:
            with self.subTest(arch):
                data = members(deb_path(arch), "--fsys-tarfile")
                with tempfile.TemporaryDirectory() as tmp:
                    path = os.path.join(tmp, "pelimora")
                    with open(path, "wb") as f:
                        f.write(data["./usr/games/pelimora"][1])
                    os.chmod(path, 0o755)
                    original = os.path.join(DIST, program)
                    self.assertIsNotNone(build_id(original))
                    self.assertEqual(build_id(path), build_id(original))
                    self.assertRegex(run(["file", "-b", path]).decode(),
                                     r"statically linked.*, stripped")
                    lines, status = transcript(([runner] if runner else []) + [path],
                                               "uci\nquit\n", timeout=120)
                    self.assertEqual(status, 0)
                    self.assertIn("id name Pelimora %s RT" % VERSION, lines)
                    self.assertEqual(lines[-1], "uciok")

    def test_lintian(self):
        """No error and no warning (the one override, a static program, is
        the package's own and says why)."""
        debs = [deb_path(arch) for arch, _, _ in PACKAGES]
        proc = subprocess.run(["lintian", "--fail-on", "error,warning"] + debs,
                              capture_output=True, text=True)
        tags = [line for line in proc.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(tags, [])
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)

    def test_listed_in_sha256sums(self):
        with open(os.path.join(DIST, "SHA256SUMS")) as f:
            sums = dict(reversed(line.split()) for line in f)
        for arch, _, _ in PACKAGES:
            with self.subTest(arch):
                with open(deb_path(arch), "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
                self.assertEqual(sums.get(os.path.basename(deb_path(arch))), digest)


def main():
    global DIST, VERSION
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dist", default=os.path.join(ROOT, "dist"))
    parser.add_argument("--version", required=True, help="the project's version")
    args, rest = parser.parse_known_args()
    DIST, VERSION = args.dist, args.version
    missing = [deb_path(arch) for arch, _, _ in PACKAGES if not os.path.exists(deb_path(arch))]
    if missing:
        print("%s not built (make dist); skipped" % ", ".join(missing))
        return 77
    result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
