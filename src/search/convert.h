// SPDX-License-Identifier: GPL-3.0-or-later
// Converting a won game at a strength level: once a level is clearly
// winning it no longer chooses among near-best moves but plays the engine's
// own search, so that it keeps a won game won and mates with a queen or a
// rook inside the fifty-move rule.
#pragma once

#include <stdint.h>

#include "board/types.h"

// A level converts when its own quiescence score of the position is above
// this (a rook is 500), or when the other side has nothing but its king.
const int CONVERT_SCORE = 500;

// Or when a short look of the engine's own search, iterations up to
// CONVERT_LOOK_DEPTH on at most CONVERT_LOOK_NODES nodes, scores the
// position above CONVERT_LOOK_SCORE: a lead of two pawns that holds six
// plies deep, where a level's own shallow search would let a stronger
// player back into the game.
const int CONVERT_LOOK_SCORE = 200;
const int CONVERT_LOOK_DEPTH = 6;
const int64_t CONVERT_LOOK_NODES = 30000;

// Once a level has converted in a game it goes on converting while the
// look scores the position above CONVERT_KEEP_SCORE: a lead that shrinks
// as a stronger player defends is played on by the engine's search, not
// handed back to the level's errors, until it is a pawn or less.
const int CONVERT_KEEP_SCORE = 100;

// The nodes a converting level's search may spend on one move when the go
// command gives it no clock (movetime, depth, nodes, infinite): with the
// plain evaluation, enough to mate with a rook from the middle of the board
// in 12 to 17 moves against stockfish at full strength. On a clock it
// thinks as long as the engine itself does.
const int64_t CONVERT_NODES = 200000;

// True when colour has nothing left but its king.
bool BareKing(const Position& pos, int color);

// True when the side to move of pos is clearly winning: the other side has
// a bare king, the quiescence score of pos is above CONVERT_SCORE, or the
// short look scores it above look_score. The look polls input as
// any search does and ends early on a stop or a spent clock (then its last
// finished iteration judges), but not on the go command's depth or nodes;
// it leaves stop_flag clear, iteration_depth and node_count where it
// ended, and the game's table as it was (the look has a small one of its
// own). pos is unchanged.
bool LevelConverts(Position& pos, int look_score = CONVERT_LOOK_SCORE);

// LevelConverts for the level's move in pos, with the look's bound lowered
// to CONVERT_KEEP_SCORE when the level converted at its last move in the
// same game: no ucinewgame since, and every position command since
// continued the game (game_line_count unchanged). The verdict is kept for
// the next move.
bool LevelConvertsInGame(Position& pos);

// Allocates the look's table, once, at the engine's start; without it (the
// memory refused) a level converts on the first two tests alone.
void ReserveLookTable();
