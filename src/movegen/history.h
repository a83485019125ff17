// SPDX-License-Identifier: GPL-3.0-or-later
// Killer moves and the history table: move-ordering knowledge carried from
// node to node during one search.
#pragma once

#include "board/types.h"

// Two quiet moves per ply; slot 0 is the most recent. 0 means empty.
extern Move killers[MAX_PLY + 1][2];

// Sum of depths by moving piece code (colour included) and to-square.
extern int history[12][64];

// Rewards a quiet move that was found good at a node of remaining depth
// `depth`; pos is the position the move is made in. Captures, promotions
// and en-passant captures are left alone.
void UpdateKillersHistory(const Position& pos, Move move, int depth, int ply);

// Every killer and history entry back to 0.
void ClearKillersHistory();
