// SPDX-License-Identifier: GPL-3.0-or-later
// Pseudo-legal move generators, split into two disjoint families.
#pragma once

#include "board/types.h"

// A move list: the caller reserves MOVE_LIST_SIZE entries. A generator stops
// once it has written MAX_MOVES moves (only FEN positions with many promoted
// pieces get there); no batch it starts writes more than 32 moves, so the
// list never overflows.
const int MOVE_LIST_SIZE = MAX_MOVES + 32;

// Captures, promotions (capturing or not) and en-passant captures, in a
// fixed order that the picker's tie-breaking depends on. Returns the end.
Move* GenCaptures(const Position& pos, Move* list);

// Castling, pawn pushes that do not promote and piece moves to empty squares.
Move* GenQuiets(const Position& pos, Move* list);

// True when move is one of the generated moves of pos and does not leave the
// mover's king attacked.
bool IsLegal(Position& pos, Move move);
