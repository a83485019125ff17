// SPDX-License-Identifier: GPL-3.0-or-later
// Killer and history tables.
#include "movegen/history.h"

#include <string.h>

Move killers[MAX_PLY + 1][2];
int history[12][64];

static const int HISTORY_MAX = 0x7FFFFFFF;

void UpdateKillersHistory(const Position& pos, Move move, int depth, int ply) {
    int from = MoveFrom(move), to = MoveTo(move);
    if (pos.board[to] != EMPTY || IsPromotion(move) || MoveKindOf(move) == MOVE_EP)
        return;

    // Sums saturate, so an analysis left running for hours cannot wrap.
    int& h = history[pos.board[from]][to];
    h = h > HISTORY_MAX - depth ? HISTORY_MAX : h + depth;

    if (move != killers[ply][0]) {
        killers[ply][1] = killers[ply][0];
        killers[ply][0] = move;
    }
}

void ClearKillersHistory() {
    memset(killers, 0, sizeof killers);
    memset(history, 0, sizeof history);
}
