// SPDX-License-Identifier: GPL-3.0-or-later
// Judgements about single moves made without playing them: the static
// exchange, losing captures, and whether a stored move can be made.
#pragma once

#include "board/types.h"

// Pieces of either colour on squares of occ that attack sq, for occupancy occ.
Bitboard AttackersTo(const Position& pos, int sq, Bitboard occ);

// Material the side to move wins (positive) or loses by capturing on `to`
// with the piece on `from`, both sides then recapturing with their least
// valuable piece and free to stop. Not for en-passant captures.
int ExchangeScore(const Position& pos, int from, int to);

// True for a capture or promotion from GenCaptures that loses material.
bool IsBadCapture(const Position& pos, Move move);

// True when the generators would produce this move in the position; any
// 16-bit value may be asked. Whether it leaves the king attacked is not looked at.
bool IsPlayable(const Position& pos, Move move);
