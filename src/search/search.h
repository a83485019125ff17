// SPDX-License-Identifier: GPL-3.0-or-later
// The alpha-beta search, the quiescence search and the principal variation.
#pragma once

#include "board/types.h"

// A side with no legal move that is in check at ply p scores p - MATE_SCORE;
// every window lies within -INF_SCORE .. INF_SCORE.
const int INF_SCORE = 32767;

// Principal variations: up to MAX_PLY moves and a terminating 0.
const int PV_SIZE = MAX_PLY + 1;

// The line m followed by the child's line, its 0 included.
inline void PvPrepend(Move* pv, Move m, const Move* child_pv) {
    pv[0] = m;
    int i = 0;
    do {
        pv[i + 1] = child_pv[i];
    } while (child_pv[i++] != 0);
}

// Fail-soft alpha-beta over the position; pv receives the best line (empty
// when no move raised alpha). Returns 0 at once from every node once
// stop_flag is set; pos is always restored.
int AlphaBeta(Position& pos, int ply, int alpha, int beta, int depth, Move* pv, int null_ok);

// Fail-soft stand-pat search over the captures and promotions that do not
// lose material.
int QSearch(Position& pos, int ply, int alpha, int beta, Move* pv);

// True when the position occurred before with the same side to move, at
// least four plies back and after the last irreversible move.
bool IsRepetition(const Position& pos);

// Lengthens pv by the table moves that follow it, up to MAX_PLY moves in all.
void ExtractPv(Position& pos, Move* pv);
