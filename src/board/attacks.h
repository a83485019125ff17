// Attack queries on a position.
#pragma once

#include "board/bitboard.h"

// 1 if a piece of colour `by` attacks square sq, else 0.
int IsAttacked(const Position& pos, int sq, int by);

// 1 if the king of colour c stands attacked.
inline int InCheck(const Position& pos, int c) {
    return IsAttacked(pos, pos.king_square[c], c ^ 1);
}

// The search's two tests after MakeMove(move) by colour us, with the same
// answers as the plain IsAttacked of the king they name, but cheaper.
// 1 if us's own king stands attacked; was_in_check tells whether it stood
// attacked before the move.
int LeavesKingAttacked(const Position& pos, Move move, int us, int was_in_check);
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
