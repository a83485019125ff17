// SPDX-License-Identifier: GPL-3.0-or-later
// Lengthening the principal variation from the table.
#include "search/search.h"

#include "board/makemove.h"
#include "movegen/exchange.h"
#include "search/tt.h"

void ExtractPv(Position& pos, Move* pv) {
    UndoInfo undo[MAX_PLY];
    int n = 0;

    // 1. Play the search's line
    while (pv[n] != 0 && n < MAX_PLY) {
        MakeMove(pos, pv[n], undo[n]);
        n++;
    }

    // 2. Follow the table while its moves are playable; a cycle of entries
    // is cut by the length limit
    while (n < MAX_PLY) {
        const HashEntry& e = hash_table[pos.key & (uint64_t)hash_mask];
        if (e.key != pos.key || e.move == 0 || !IsPlayable(pos, e.move))
            break;
        pv[n] = e.move;
        MakeMove(pos, e.move, undo[n]);
        n++;
    }

    // 3-4. Terminate and take everything back
    pv[n] = 0;
    while (n > 0) {
        n--;
        UnmakeMove(pos, pv[n], undo[n]);
    }
}
