// SPDX-License-Identifier: GPL-3.0-or-later
// Attack queries on a position.
#pragma once

#include "board/bitboard.h"

// 1 if a piece of colour `by` attacks square sq, else 0.
int IsAttacked(const Position& pos, int sq, int by);

// 1 if the king of colour c stands attacked.
inline int InCheck(const Position& pos, int c) {
    return IsAttacked(pos, pos.king_square[c], c ^ 1);
}

// The lines through the king of colour c (rank, file, both diagonals) that
// hold an enemy slider moving along them: only a piece leaving one of
// these can open a line to the king.
inline Bitboard PinLines(const Position& pos, int c) {
    int king = pos.king_square[c];
    Bitboard enemy = pos.color_bb[c ^ 1];
    Bitboard diagonal = enemy & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]);
    Bitboard straight = enemy & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]);
    Bitboard rank = 0xFFULL << (king & 56), file = FILE_A << (king & 7);
    Bitboard lines = 0;
    if (diag_mask[king] & diagonal)
        lines |= diag_mask[king];
    if (anti_mask[king] & diagonal)
        lines |= anti_mask[king];
    if (rank & straight)
        lines |= rank;
    if (file & straight)
        lines |= file;
    return lines;
}

// True when a move of the side to move cannot leave its own king attacked,
// which needs no look at the board: the king was not in check, the move is
// neither the king's own nor en passant, and the square it leaves is off
// the pin lines (PinLines before the move). king is the king's square, the
// same before and after such a move.
inline bool KeepsKingSafe(int king, Move move, int was_in_check, Bitboard pin_lines) {
    return !was_in_check && MoveFrom(move) != king && MoveTo(move) != king
           && MoveKindOf(move) != MOVE_EP && !(pin_lines & SquareBB(MoveFrom(move)));
}

// The search's two tests after MakeMove(move) by colour us, with the same
// answers as the plain IsAttacked of the king they name, but cheaper.
// 1 if us's own king stands attacked; was_in_check and pin_lines are
// InCheck and PinLines of us before the move.
int LeavesKingAttacked(const Position& pos, Move move, int us, int was_in_check,
                       Bitboard pin_lines);
// 1 if the opponent's king stands attacked; it must not have stood attacked
// before the move, as in every position reached by legal moves.
int GivesCheck(const Position& pos, Move move, int us);

// Attack set of a non-pawn piece type standing on sq, for occupancy occ.
inline Bitboard PieceAttacks(int type, int sq, Bitboard occ) {
    switch (type) {
    case KNIGHT: return knight_attacks[sq];
    case BISHOP: return BishopAttacks(sq, occ);
    case ROOK: return RookAttacks(sq, occ);
    case QUEEN: return QueenAttacks(sq, occ);
    case KING: return king_attacks[sq];
    default: return 0;
    }
}
