// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange evaluation and the playability test for stored moves.
#include "movegen/exchange.h"

#include "board/attacks.h"

Bitboard AttackersTo(const Position& pos, int sq, Bitboard occ) {
    const Bitboard* t = pos.type_bb;
    Bitboard diagonal = t[BISHOP] | t[QUEEN], straight = t[ROOK] | t[QUEEN];
    return ((PiecesOf(pos, WHITE, PAWN) & pawn_attacks[BLACK][sq])
            | (PiecesOf(pos, BLACK, PAWN) & pawn_attacks[WHITE][sq])
            | (t[KNIGHT] & knight_attacks[sq])
            | (diagonal & BishopAttacks(sq, occ))
            | (straight & RookAttacks(sq, occ))
            | (t[KING] & king_attacks[sq]))
           & occ;
}

int ExchangeScore(const Position& pos, int from, int to) {
    // One entry per capture; the number of pieces that can reach a square
    // (8 rays and 8 knight squares) bounds the sequence well below 64.
    int gain[64];
    Bitboard occ = Occupied(pos) ^ SquareBB(from);
    Bitboard diagonal = pos.type_bb[BISHOP] | pos.type_bb[QUEEN];
    Bitboard straight = pos.type_bb[ROOK] | pos.type_bb[QUEEN];

    gain[0] = piece_value[pos.board[to] >> 1];
    // With the capturer gone from occ, sliders behind it already count.
    Bitboard attackers = AttackersTo(pos, to, occ);
    int stm = pos.side ^ 1;
    int occupant = pos.board[from] >> 1;
    int n = 1;

    while (attackers & pos.color_bb[stm]) {
        // The king may not be captured: its previous capture was not possible.
        if (occupant == KING) {
            gain[n++] = 32767;
            break;
        }
        gain[n] = piece_value[occupant] - gain[n - 1];

        // Least valuable attacker of the side to recapture
        Bitboard own = attackers & pos.color_bb[stm];
        int t = PAWN;
        while (!(own & pos.type_bb[t]))
            t++;
        occ ^= SquareBB(FirstOne(own & pos.type_bb[t]));
        occupant = t;

        // Reveal the sliders that stood behind it
        attackers = (attackers | (diagonal & BishopAttacks(to, occ))
                     | (straight & RookAttacks(to, occ)))
                    & occ;
        stm ^= 1;
        n++;
    }

    // Each side, at its turn, either stops or captures.
    for (int k = n - 2; k >= 0; k--)
        gain[k] = -(-gain[k] > gain[k + 1] ? -gain[k] : gain[k + 1]);
    return gain[0];
}

bool IsBadCapture(const Position& pos, Move move) {
    int from = MoveFrom(move), to = MoveTo(move);
    if (piece_value[pos.board[to] >> 1] >= piece_value[pos.board[from] >> 1])
        return false;
    if (MoveKindOf(move) == MOVE_EP)
        return false;
    return ExchangeScore(pos, from, to) < 0;
}

// Castling needs its right, empty squares between king and rook, and the
// king's square and the one it passes unattacked.
static bool IsCastlingPlayable(const Position& pos, int from, int to) {
    int us = pos.side, them = us ^ 1;
    Bitboard occ = Occupied(pos);
    int home = us == WHITE ? E1 : E8;
    if (from != home || to == from)
        return false;
    int rank_shift = us == WHITE ? 0 : 56;
    if (to > from) {
        int right = us == WHITE ? CASTLE_WK : CASTLE_BK;
        return (pos.castle_flags & right) && !(occ & (0x60ULL << rank_shift))
               && !IsAttacked(pos, from, them) && !IsAttacked(pos, from + 1, them);
    }
    int right = us == WHITE ? CASTLE_WQ : CASTLE_BQ;
    return (pos.castle_flags & right) && !(occ & (0x0EULL << rank_shift))
           && !IsAttacked(pos, from, them) && !IsAttacked(pos, from - 1, them);
}

// Pawn pushes and captures by the step they make.
static bool IsPawnStepPlayable(const Position& pos, int from, int to, bool promotion) {
    int us = pos.side;
    int d = us == WHITE ? to - from : from - to;
    int last_rank_from = us == WHITE ? 6 : 1;
    if ((from >> 3) == last_rank_from && !promotion)
        return false;
    bool occupied = pos.board[to] != EMPTY;
    bool on_a = (from & 7) == 0, on_h = (from & 7) == 7;
    // Seen from white, +7 goes toward the a-file; from black, -9 does.
    bool toward_a = us == WHITE ? d == 7 : d == 9;
    bool toward_h = us == WHITE ? d == 9 : d == 7;
    if (d == 8)
        return !occupied;
    if (toward_a)
        return !on_a && occupied;
    if (toward_h)
        return !on_h && occupied;
    return false;
}

bool IsPlayable(const Position& pos, Move move) {
    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKindOf(move);
    int piece = pos.board[from], target = pos.board[to];
    if (move & ~0x7FFF)
        return false;  // no kind above MOVE_PROMO_Q exists
    if (piece == EMPTY || (piece & 1) != pos.side)
        return false;
    if (target != EMPTY && (target & 1) == pos.side)
        return false;

    int type = piece >> 1;
    switch (kind) {
    case MOVE_CASTLE:
        return IsCastlingPlayable(pos, from, to);
    case MOVE_EP:
        return type == PAWN && to == pos.ep_square;
    case MOVE_DOUBLE:
        if (type != PAWN || target != EMPTY || pos.board[to ^ 8] != EMPTY)
            return false;
        return pos.side == WHITE ? to > from : to < from;
    default:
        if (type == PAWN)
            return IsPawnStepPlayable(pos, from, to, IsPromotion(move));
        if (IsPromotion(move))
            return false;
        return (PieceAttacks(type, from, Occupied(pos)) & SquareBB(to)) != 0;
    }
}
