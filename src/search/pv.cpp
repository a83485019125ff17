// SPDX-License-Identifier: GPL-3.0-or-later
// Lengthening the principal variation from the table, and ending it where
// the game would end in a draw by rule.
#include "search/search.h"

#include "board/makemove.h"
#include "movegen/exchange.h"
#include "search/tt.h"

bool IsDrawByRule(const Position& pos) {
    // Fifty moves of each side without a capture or a pawn move
    if (pos.rule50 >= FIFTY_MOVE_PLIES)
        return true;
    // The third time here: two earlier keys of the same side to move since
    // the last irreversible move (the game's keys below the line's)
    int oldest = pos.history_len - pos.rule50;
    if (oldest < 0)
        oldest = 0;
    int seen = 0;
    for (int i = pos.history_len - 4; i >= oldest; i -= 2)
        if (pos.key_history[i] == pos.key && ++seen == 2)
            return true;
    return false;
}

void ExtractPv(Position& pos, Move* pv) {
    UndoInfo undo[MAX_PLY];
    int n = 0;

    // 1. Play the search's line. After a move that draws by rule the game
    // is over, so nothing follows it; a mate, the last move of its line,
    // ends the game before any draw
    bool drawn = false;
    while (pv[n] != 0 && n < MAX_PLY && !drawn) {
        MakeMove(pos, pv[n], undo[n]);
        n++;
        drawn = IsDrawByRule(pos);
    }

    // 2. Follow the table while its moves are playable, up to the length
    // limit or a draw; a cycle of entries ends at its third round
    while (n < MAX_PLY && !drawn) {
        const HashEntry& e = hash_table[pos.key & (uint64_t)hash_mask];
        if (e.key != pos.key || e.move == 0 || !IsPlayable(pos, e.move))
            break;
        pv[n] = e.move;
        MakeMove(pos, e.move, undo[n]);
        n++;
        drawn = IsDrawByRule(pos);
    }

    // 3-4. Terminate and take everything back
    pv[n] = 0;
    while (n > 0) {
        n--;
        UnmakeMove(pos, pv[n], undo[n]);
    }
}
