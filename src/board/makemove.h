// SPDX-License-Identifier: GPL-3.0-or-later
// Making and taking back moves and null moves, with every field of the
// position kept up to date incrementally.
#pragma once

#include "board/types.h"

// Plays a pseudo-legal move: the from-square holds a piece of the side to
// move, and history_len is below KEY_HISTORY_SIZE. Legality is the caller's
// test, made afterwards on the mover's king.
void MakeMove(Position& pos, Move move, UndoInfo& undo);

// Takes back the move of the matching MakeMove.
void UnmakeMove(Position& pos, Move move, const UndoInfo& undo);

// Passes the turn: en passant cleared, rule50 reset, history_len raised
// without a key_history entry.
void MakeNullMove(Position& pos, UndoInfo& undo);
void UnmakeNullMove(Position& pos, const UndoInfo& undo);
