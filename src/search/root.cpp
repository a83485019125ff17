// SPDX-License-Identifier: GPL-3.0-or-later
// One iteration at the root, of one or more lines or of a level's moves;
// AlphaBeta's root node searches both. MultiPV line i is the best line
// among the root moves that lines 1 .. i - 1 do not start with, searched
// with the full window, so that every line has an exact score of its own.
// A level's root searches each of its moves in turn, so that every move
// near the best one has an exact score.
#include "search/search.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "movegen/movegen.h"
#include "search/tt.h"
#include "uci/control.h"

RootLine root_lines[MAX_ROOT_LINES];
int root_line_count;
Move root_excluded[MAX_ROOT_LINES];
int root_excluded_count;
LevelRoot level_root;

// Best first; among equal scores the line found first stays first.
template <class Line>
static void SortLines(Line* lines, int n) {
    for (int i = 1; i < n; i++) {
        Line line = lines[i];
        int j = i;
        for (; j > 0 && lines[j - 1].score < line.score; j--)
            lines[j] = lines[j - 1];
        lines[j] = line;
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

int GenLevelLines(Position& pos, LevelLine* lines) {
    Move list[2 * MOVE_LIST_SIZE];
    Move* end = GenQuiets(pos, GenCaptures(pos, list));
    int us = pos.side, count = 0;
    UndoInfo undo;
    for (Move* m = list; m < end && count < MAX_MOVES; m++) {
        MakeMove(pos, *m, undo);
        bool legal = !InCheck(pos, us);
        UnmakeMove(pos, *m, undo);
        if (legal)
            lines[count++] = LevelLine{ *m, -INF_SCORE, 0 };
    }
    return count;
}

int SearchLevelLines(Position& pos, int depth, int margin, LevelLine* lines, int count, Move* pv) {
    Move moves[MAX_MOVES];
    for (int i = 0; i < count; i++)
        moves[i] = lines[i].move;
    level_root = LevelRoot{ moves, lines, count, margin };
    int best = AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, depth, pv, 1);
    level_root.count = 0;
    if (stop_flag)
        return 0;
    SortLines(lines, count);
    return best;
}
