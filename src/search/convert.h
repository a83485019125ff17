// SPDX-License-Identifier: GPL-3.0-or-later
// Converting a won game at a strength level: once a level is clearly
// winning it no longer chooses among near-best moves but plays the engine's
// own search, within its share of the clock and a node budget of its own,
// so that it mates with a queen or a rook inside the fifty-move rule.
#pragma once

#include <stdint.h>

#include "board/types.h"

// A level converts when its own score of the position is above this
// (a rook is 500), or when the other side has nothing but its king.
const int CONVERT_SCORE = 500;

// The nodes a converting level's search may spend on one move: with the
// plain evaluation, enough to mate with a rook from the middle of the board
// in 12 to 17 moves against stockfish at full strength.
const int64_t CONVERT_NODES = 200000;

// True when the side to move of pos is clearly winning: the other side has
// a bare king, or the quiescence score of pos is above CONVERT_SCORE.
// Searches a few nodes; pos is unchanged.
bool LevelConverts(Position& pos);
