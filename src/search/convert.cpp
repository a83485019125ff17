// SPDX-License-Identifier: GPL-3.0-or-later
// When a level stops erring on purpose: the test of a clearly won position.
#include "search/convert.h"

#include "search/search.h"

bool LevelConverts(Position& pos) {
    int them = pos.side ^ 1;
    if (pos.color_bb[them] == (1ULL << pos.king_square[them]))
        return true;
    // Through the alpha-beta search at depth 0, which hands the position to
    // the quiescence search: a second direct caller would cost the search
    // the inlining of the quiescence search into it.
    Move pv[PV_SIZE];
    return AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 0, pv, 0) > CONVERT_SCORE;
}
