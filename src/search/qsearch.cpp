// SPDX-License-Identifier: GPL-3.0-or-later
// Quiescence search: stand pat, then the captures that do not lose material,
// most valuable victim first.
#include "search/search.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "eval/eval.h"
#include "movegen/exchange.h"
#include "movegen/picker.h"
#include "uci/control.h"

int QSearch(Position& pos, int ply, int alpha, int beta, Move* pv) {
    // 1. Counting and polling, as in AlphaBeta
    if (CountNodeAndPoll())
        return 0;

    // 2-3. Empty line; ply limit
    pv[0] = 0;
    if (ply >= MAX_PLY)
        return StaticEval(pos);

    // 4-5. Stand pat
    int best = StaticEval(pos);
    if (best >= beta)
        return best;
    if (best > alpha)
        alpha = best;

    // 6. Captures, scored like the picker's capture stage
    Move moves[MOVE_LIST_SIZE];
    int scores[MOVE_LIST_SIZE];
    Move* end = GenCaptures(pos, moves);
    ScoreCaptures(pos, moves, end, scores);

    // 7. Best first; losing captures are skipped for good
    Move child_pv[PV_SIZE];
    UndoInfo undo;
    int us = pos.side;
    int in_check = -1;  // looked at before the first capture is made
    Bitboard pin_lines = 0;
    for (Move *next = moves, *sorted = end; next < end;) {
        Move m = SelectBest(moves, scores, next, end, sorted);
        if (IsBadCapture(pos, m))
            continue;
        if (in_check < 0) {
            in_check = InCheck(pos, us);
            pin_lines = PinLines(pos, us);
        }
        MakeMove(pos, m, undo);
        if (LeavesKingAttacked(pos, m, us, in_check, pin_lines)) {
            UnmakeMove(pos, m, undo);
            continue;
        }
        int v = -QSearch(pos, ply + 1, -beta, -alpha, child_pv);
        UnmakeMove(pos, m, undo);
        if (stop_flag)
            return 0;
        if (v >= beta)
            return v;
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                PvPrepend(pv, m, child_pv);
            }
        }
    }

    // 8. Moves used up
    return best;
}
