#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# reproduce.sh: builds the release programs a second time, from a fresh
# clone of HEAD in a folder of its own, and compares their sums with
# dist/SHA256SUMS, which `make dist` wrote here (`make dist-reproduce` runs
# both). A program that differs has taken something from where or when it
# was built. The clone is removed when all match, and kept for a look when
# one does not.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

if [ ! -f dist/SHA256SUMS ]; then
    echo "dist/SHA256SUMS is missing; run make dist-reproduce, which makes dist first" >&2
    exit 2
fi
# The clone builds HEAD, so dist/ must have been built from HEAD too.
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "The worktree has changes that are not committed, and the clone would build HEAD" >&2
    echo "without them. Commit them, then run make dist-reproduce again." >&2
    git status --short --untracked-files=no >&2
    exit 2
fi

commit=$(git rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/pelimora-reproduce.XXXXXX")
clone=$work/pelimora
# Through git's own transport, which also clones a shallow clone.
git clone --quiet --no-local "$root" "$clone"
git -C "$clone" checkout --quiet --detach "$commit"

echo "Building dist/ of $commit again in $clone"
# A build of its own: not under this make, in another time zone.
(
    cd "$clone"
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u SOURCE_DATE_EPOCH TZ=XYZ-13 \
        make --no-print-directory dist >"$work/build.log" 2>&1
) || {
    tail -n 40 "$work/build.log" >&2
    echo "The second build failed; its log is $work/build.log" >&2
    exit 1
}

if diff -u dist/SHA256SUMS "$clone/dist/SHA256SUMS"; then
    echo "All $(wc -l <dist/SHA256SUMS) files of dist/ are reproduced byte for byte:"
    cat dist/SHA256SUMS
    rm -rf "$work"
else
    echo "The second build differs from dist/ (- here, + in $clone/dist)." >&2
    exit 1
fi
