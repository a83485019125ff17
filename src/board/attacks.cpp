// SPDX-License-Identifier: GPL-3.0-or-later
// Attack queries: cheap single-table tests first; a slider's line is looked
// up only when a slider of the colour stands on one of the square's rays.
#include "board/attacks.h"

int IsAttacked(const Position& pos, int sq, int by) {
    Bitboard own = pos.color_bb[by];
    // A pawn of colour `by` attacks sq when it stands where a pawn of the
    // other colour on sq would attack.
    if (pawn_attacks[by ^ 1][sq] & own & pos.type_bb[PAWN])
        return 1;
    if (knight_attacks[sq] & own & pos.type_bb[KNIGHT])
        return 1;
    if (king_attacks[sq] & own & pos.type_bb[KING])
        return 1;
    Bitboard occ = Occupied(pos);
    Bitboard diagonal = own & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]) & bishop_rays[sq];
    if (diagonal && (BishopAttacks(sq, occ) & diagonal))
        return 1;
    Bitboard straight = own & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]) & rook_rays[sq];
    if (straight && (RookAttacks(sq, occ) & straight))
        return 1;
    return 0;
}

int LeavesKingAttacked(const Position& pos, Move move, int us, int was_in_check,
                       Bitboard pin_lines) {
    int king = pos.king_square[us];
    if (KeepsKingSafe(king, move, was_in_check, pin_lines))
        return 0;
    return IsAttacked(pos, king, us ^ 1);
}

// The opponent was not in check before the move, so after an ordinary move
// only the moved piece, or a slider behind its vacated square, can attack
// its king. Castling, en passant and promotions are tested in full.
int GivesCheck(const Position& pos, Move move, int us) {
    int king = pos.king_square[us ^ 1];
    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKindOf(move);
    if ((kind != MOVE_NORMAL && kind != MOVE_DOUBLE)
        || ((bishop_rays[king] | rook_rays[king]) & SquareBB(from)))
        return IsAttacked(pos, king, us);
    int type = pos.board[to] >> 1;
    Bitboard reach = type == PAWN ? pawn_attacks[us][to] : PieceAttacks(type, to, Occupied(pos));
    return (reach & SquareBB(king)) != 0;
}
