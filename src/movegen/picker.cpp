// SPDX-License-Identifier: GPL-3.0-or-later
// Staged move picker. Nothing is generated before the table move has been
// tried, and the quiet moves only after the good captures and the killers.
#include "movegen/picker.h"

#include "movegen/exchange.h"
#include "movegen/history.h"

void PickerInit(MovePicker& picker, Move hash_move) {
    picker.stage = STAGE_HASH;
    picker.hash_move = hash_move;
}

void PickerInitList(MovePicker& picker, Move* list, int count) {
    picker.stage = STAGE_LIST;
    picker.hash_move = 0;
    picker.next = list;
    picker.last = list + count;
}

void ScoreCaptures(const Position& pos, const Move* list, const Move* end, int* scores) {
    for (const Move* m = list; m < end; m++, scores++) {
        int from = MoveFrom(*m), to = MoveTo(*m);
        if (pos.board[to] != EMPTY)
            *scores = 6 * (pos.board[to] >> 1) - (pos.board[from] >> 1) + 5;
        else if (IsPromotion(*m))
            *scores = MoveKindOf(*m) - 8;
        else
            *scores = 5;  // en passant ranks with pawn takes pawn
    }
}

void ScoreQuiets(const Position& pos, const Move* list, const Move* end, int* scores) {
    for (const Move* m = list; m < end; m++, scores++)
        *scores = history[pos.board[MoveFrom(*m)]][MoveTo(*m)];
}

Move SelectBest(Move* list, int* scores, Move*& next, Move* end, Move*& sorted) {
    int first = (int)(next - list);
    // Behind `sorted` no pair can swap, so the pass starts there.
    int start = (int)((sorted < end ? sorted : end - 1) - list);
    int highest_swap = -1;
    // The entry the pass carries toward next stays in registers, and the
    // loop has no branch on the scores, which are too irregular to predict.
    Move carried = list[start];
    int carried_score = scores[start];
    for (int j = start; j > first; j--) {
        Move m = list[j - 1];
        int s = scores[j - 1];
        bool swap = s < carried_score;
        list[j] = swap ? m : carried;
        scores[j] = swap ? s : carried_score;
        carried = swap ? carried : m;
        carried_score = swap ? carried_score : s;
        highest_swap = swap && highest_swap < 0 ? j : highest_swap;
    }
    list[first] = carried;
    scores[first] = carried_score;
    // The pairs the pass left alone are in order: all of them when it
    // swapped nothing, else those behind its first swap.
    sorted = highest_swap < 0 ? next + 1 : list + highest_swap + 1;
    return *next++;
}

// Starts a list of moves generated into the picker's moves up to last,
// to be handed out best first once they are scored.
static void StartList(MovePicker& picker, Move* last) {
    picker.last = last;
    picker.next = picker.moves;
    picker.sorted = last;
}

// The best-scored move of the list not handed out yet; the list must have one.
static Move NextBest(MovePicker& picker) {
    return SelectBest(picker.moves, picker.scores, picker.next, picker.last, picker.sorted);
}

// A killer is tried only onto an empty square, so it is never a capture.
static bool IsKillerPlayable(const Position& pos, const MovePicker& picker, Move m) {
    return m != 0 && m != picker.hash_move && pos.board[MoveTo(m)] == EMPTY
           && IsPlayable(pos, m);
}

Move PickNext(const Position& pos, MovePicker& picker, int ply) {
    switch (picker.stage) {
    case STAGE_HASH:
        picker.stage = STAGE_GEN_CAPTURES;
        if (picker.hash_move != 0 && IsPlayable(pos, picker.hash_move))
            return picker.hash_move;
        // fall through
    case STAGE_GEN_CAPTURES:
        StartList(picker, GenCaptures(pos, picker.moves));
        ScoreCaptures(pos, picker.moves, picker.last, picker.scores);
        picker.bad_end = picker.bad;
        picker.stage = STAGE_CAPTURES;
        // fall through
    case STAGE_CAPTURES:
        while (picker.next < picker.last) {
            Move m = NextBest(picker);
            if (m == picker.hash_move)
                continue;
            if (!IsBadCapture(pos, m))
                return m;
            *picker.bad_end++ = m;
        }
        picker.stage = STAGE_KILLER1;
        // fall through
    case STAGE_KILLER1:
        picker.stage = STAGE_KILLER2;
        if (IsKillerPlayable(pos, picker, killers[ply][0]))
            return killers[ply][0];
        // fall through
    case STAGE_KILLER2:
        picker.stage = STAGE_GEN_QUIETS;
        if (IsKillerPlayable(pos, picker, killers[ply][1]))
            return killers[ply][1];
        // fall through
    case STAGE_GEN_QUIETS:
        // The quiet moves are written over the captures.
        StartList(picker, GenQuiets(pos, picker.moves));
        ScoreQuiets(pos, picker.moves, picker.last, picker.scores);
        picker.stage = STAGE_QUIETS;
        // fall through
    case STAGE_QUIETS:
        while (picker.next < picker.last) {
            Move m = NextBest(picker);
            if (m != picker.hash_move && m != killers[ply][0] && m != killers[ply][1])
                return m;
        }
        picker.stage = STAGE_BAD_CAPTURES;
        picker.next = picker.bad;
        // fall through
    default:
        if (picker.next < picker.bad_end)
            return *picker.next++;
        return 0;
    case STAGE_LIST:
        return picker.next < picker.last ? *picker.next++ : 0;
    }
}
