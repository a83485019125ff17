// SPDX-License-Identifier: GPL-3.0-or-later
// The staged move picker: table move, good captures, two killers, quiet
// moves by history, losing captures.
#pragma once

#include "movegen/movegen.h"

enum PickerStage {
    STAGE_HASH,          // try the table move
    STAGE_GEN_CAPTURES,  // generate and score the captures
    STAGE_CAPTURES,      // hand out good captures, defer bad ones
    STAGE_KILLER1,
    STAGE_KILLER2,
    STAGE_GEN_QUIETS,    // generate and score the quiet moves
    STAGE_QUIETS,        // hand out quiet moves in history order
    STAGE_BAD_CAPTURES,  // hand out the deferred captures
    STAGE_LIST,          // hand out a given list in its order
};

// One per node, on the search's stack. `next` walks `moves` during the
// capture and quiet stages, `bad` during the losing captures, and the
// caller's list up to `last` in a picker of a given list.
struct MovePicker {
    int stage;
    Move hash_move;
    Move* next;
    Move* last;
    Move* sorted;  // moves[sorted .. last) are in score order
    Move moves[MOVE_LIST_SIZE];
    int scores[MOVE_LIST_SIZE];
    Move* bad_end;
    Move bad[MOVE_LIST_SIZE];
};

// Sets a picker up for a node whose table move is hash_move (0 if none).
void PickerInit(MovePicker& picker, Move hash_move);

// Sets a picker up to hand out the count moves of list in their order and
// nothing else; list stays the caller's and must outlive the picker.
void PickerInitList(MovePicker& picker, Move* list, int count);

// The next move of the node, or 0 when there is none; keeps returning 0.
// After a move is returned, stage is STAGE_QUIETS exactly when the move
// came from the history-ordered quiet list.
Move PickNext(const Position& pos, MovePicker& picker, int ply);

// Capture ordering: most valuable victim, then least valuable attacker;
// promotions onto empty squares below every capture.
void ScoreCaptures(const Position& pos, const Move* list, const Move* end, int* scores);

// Quiet ordering by the history table.
void ScoreQuiets(const Position& pos, const Move* list, const Move* end, int* scores);

// Brings the best-scored entry of next .. end - 1 to next by one backward
// bubble pass (strict comparison, so ties keep generation order), returns it
// and advances next. The entries from `sorted` to end are known to be in
// order already (sorted is end when nothing is known); the pass skips them
// and moves `sorted` to where the order it leaves behind begins.
Move SelectBest(Move* list, int* scores, Move*& next, Move* end, Move*& sorted);
