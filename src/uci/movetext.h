// SPDX-License-Identifier: GPL-3.0-or-later
// Move text in coordinate notation: e2e4, e7e8q, castling as e1g1.
#pragma once

#include "board/types.h"

const int MOVE_TEXT_SIZE = 6;  // four squares' characters, a promotion letter, terminator
const int PV_TEXT_SIZE = 512;  // 63 moves of up to 6 characters with their spaces

// True when word has the form of a move: file, rank, file, rank on the
// board, and at most one more character.
bool IsMoveText(const char* word);

// The move a word names in pos; the kind is found from the board. The word
// must pass IsMoveText.
Move TextToMove(const Position& pos, const char* word);

// Four or five characters; move 0 prints as a1a1.
void MoveToText(Move move, char* text);

// Every move of pv (up to its 0) followed by one space.
void PvToText(const Move* pv, char* text);
