// SPDX-License-Identifier: GPL-3.0-or-later
// When a level stops erring on purpose: the test of a clearly won position.
#include "search/convert.h"

#include "search/search.h"

bool LevelConverts(Position& pos) {
    int them = pos.side ^ 1;
    if (pos.color_bb[them] == (1ULL << pos.king_square[them]))
        return true;
    Move pv[PV_SIZE];
    return QSearch(pos, 0, -INF_SCORE, INF_SCORE, pv) > CONVERT_SCORE;
}
