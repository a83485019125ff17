// SPDX-License-Identifier: GPL-3.0-or-later
// FEN loading and the hash key computed from scratch.
#pragma once

#include "board/types.h"

// The initial position, without move counters.
extern const char START_FEN[];

// Loads a FEN text (placement, side, castling, en passant; anything after the
// en-passant field is ignored). Text that is not well formed, or describes a
// position the engine cannot play from (a side without exactly one king, the
// side not to move in check), is refused as a whole: the function returns
// false, leaves pos untouched and points *message at the reason. A loaded FEN
// may still carry a remark in *message (castling rights dropped because their
// king or rook is not in place). message may be null.
bool LoadFen(Position& pos, const char* text, const char** message = nullptr);

// Key of the position by its definition: pieces, castling, en passant,
// inverted when black is to move.
Key ComputeKey(const Position& pos);
