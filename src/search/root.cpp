// SPDX-License-Identifier: GPL-3.0-or-later
// One iteration of one or more root lines. Line i is the best line among
// the root moves that lines 1 .. i - 1 do not start with, searched with the
// full window, so that every line has an exact score of its own.
#include "search/search.h"

#include "search/tt.h"
#include "uci/control.h"

RootLine root_lines[MAX_ROOT_LINES];
int root_line_count;
Move root_excluded[MAX_ROOT_LINES];
int root_excluded_count;

// Best first; among equal scores the line found first stays first.
static void SortLines(RootLine* lines, int n) {
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && lines[j].score > lines[j - 1].score; j--) {
            RootLine t = lines[j];
            lines[j] = lines[j - 1];
            lines[j - 1] = t;
        }
}

int SearchRootLines(Position& pos, int depth, int count, RootLine* lines) {
    HashEntry& root_slot = hash_table[pos.key & (uint64_t)hash_mask];
    HashEntry first_entry = root_slot;
    int n = 0;
    root_excluded_count = 0;
    while (n < count) {
        RootLine& line = lines[n];
        line.score = AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, depth, line.pv, 1);
        if (stop_flag)
            break;
        // No move left. With none at all, the first line stays, empty, for
        // its mate or stalemate score.
        if (line.pv[0] == 0 && n > 0)
            break;
        ExtractPv(pos, line.pv);
        if (n == 0)
            first_entry = root_slot;
        n++;
        if (line.pv[0] == 0)
            break;
        root_excluded[root_excluded_count++] = line.pv[0];
    }
    root_excluded_count = 0;

    // A later line stored the best of part of the root's moves as the root's
    // exact score; the table gets back what the search of all of them left.
    if (n > 1)
        root_slot = first_entry;
    if (stop_flag)
        return 0;

    // Each line was searched with fewer moves than the one before, but with
    // the table that one left: now and then a later line comes out better.
    SortLines(lines, n);
    return n;
}
