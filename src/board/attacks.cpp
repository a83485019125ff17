// Attack queries: cheap single-table tests first, sliders after.
#include "board/attacks.h"

int IsAttacked(const Position& pos, int sq, int by) {
    Bitboard own = pos.color_bb[by];
    Bitboard occ = Occupied(pos);
    // A pawn of colour `by` attacks sq when it stands where a pawn of the
    // other colour on sq would attack.
    if (pawn_attacks[by ^ 1][sq] & own & pos.type_bb[PAWN])
        return 1;
    if (knight_attacks[sq] & own & pos.type_bb[KNIGHT])
        return 1;
    if (BishopAttacks(sq, occ) & own & (pos.type_bb[BISHOP] | pos.type_bb[QUEEN]))
        return 1;
    if (RookAttacks(sq, occ) & own & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]))
        return 1;
    if (king_attacks[sq] & own & pos.type_bb[KING])
        return 1;
    return 0;
}
