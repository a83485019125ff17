// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation. Material and piece-square sums are kept by make and
// unmake; only mobility, passed pawns and the king term are computed here.
#include "eval/eval.h"

#include "board/bitboard.h"
#include "eval/judge.h"

// By colour and rank of the pawn (first rank first).
static const int passed_bonus[2][8] = {
    { 0, 30, 40, 50, 60, 70, 80, 0 },
    { 0, 80, 70, 60, 50, 40, 30, 0 },
};

static const int BISHOP_MOBILITY = 4;
static const int ROOK_MOBILITY = 2;
static const int QUEEN_MOBILITY = 1;
static const int KING_TERM_MATERIAL = 1600;
static const int KING_TERM_FACTOR = -2;

// Mobility points of the sliders among `pieces`, white's counted positive
// and black's negative: one pass over the diagonal sliders and one over the
// straight ones, each weighted by its piece code (a queen is in both, so it
// counts the squares of a bishop and a rook on its square, at weight 1).
// Squares of a slider's own side count as well.
static const int diagonal_weight[12] = {
    0, 0, 0, 0, BISHOP_MOBILITY, -BISHOP_MOBILITY, 0, 0, QUEEN_MOBILITY, -QUEEN_MOBILITY, 0, 0,
};
static const int straight_weight[12] = {
    0, 0, 0, 0, 0, 0, ROOK_MOBILITY, -ROOK_MOBILITY, QUEEN_MOBILITY, -QUEEN_MOBILITY, 0, 0,
};

static int SignedMobility(const Position& pos, Bitboard pieces) {
    Bitboard occ = Occupied(pos), queens = pos.type_bb[QUEEN];
    int score = 0;
    for (Bitboard b = (pos.type_bb[BISHOP] | queens) & pieces; b; b &= b - 1) {
        int sq = FirstOne(b);
        score += diagonal_weight[pos.board[sq]] * BishopAttackCount(sq, occ);
    }
    for (Bitboard b = (pos.type_bb[ROOK] | queens) & pieces; b; b &= b - 1) {
        int sq = FirstOne(b);
        score += straight_weight[pos.board[sq]] * RookAttackCount(sq, occ);
    }
    return score;
}

int Mobility(const Position& pos, int color) {
    int signed_score = SignedMobility(pos, pos.color_bb[color]);
    return color == WHITE ? signed_score : -signed_score;
}

// Every square strictly behind a pawn of the set, as seen from the side
// that moves up the board (white), on its own and the neighbouring files.
static Bitboard SpanBelow(Bitboard pawns) {
    Bitboard s = pawns >> 8;
    s |= s >> 8;
    s |= s >> 16;
    s |= s >> 32;
    return s | ((s & ~FILE_H) << 1) | ((s & ~FILE_A) >> 1);
}

static Bitboard SpanAbove(Bitboard pawns) {
    Bitboard s = pawns << 8;
    s |= s << 8;
    s |= s << 16;
    s |= s << 32;
    return s | ((s & ~FILE_H) << 1) | ((s & ~FILE_A) >> 1);
}

// A pawn is passed when no enemy pawn stands on its passed_mask: exactly
// when it lies outside the span that the enemy pawns cast toward it.
int PassedPawns(const Position& pos, int color) {
    Bitboard own = PiecesOf(pos, color, PAWN), enemy = PiecesOf(pos, color ^ 1, PAWN);
    Bitboard passed = own & ~(color == WHITE ? SpanBelow(enemy) : SpanAbove(enemy));
    int score = 0;
    for (; passed; passed &= passed - 1)
        score += passed_bonus[color][FirstOne(passed) >> 3];
    return score;
}

// While the opponent keeps a queen and more than 1600 of material, the
// king's centralisation bonus in psq_score turns into an equal penalty.
int KingSafety(const Position& pos, int color) {
    int other = color ^ 1;
    if (PiecesOf(pos, other, QUEEN) && pos.material[other] > KING_TERM_MATERIAL)
        return KING_TERM_FACTOR * pst[KING][pos.king_square[color]];
    return 0;
}

int StaticEval(const Position& pos) {
    // The "Review Eval" option hands the position to the judging evaluation.
    if (__builtin_expect(judge_eval_on, 0))
        return JudgeEval(pos);
    int s = pos.material[WHITE] - pos.material[BLACK];
    // The window looks at the material difference alone.
    if (s >= -LAZY_WINDOW && s <= LAZY_WINDOW)
        s += SignedMobility(pos, Occupied(pos));  // Mobility(WHITE) - Mobility(BLACK)
    s += pos.psq_score[WHITE] - pos.psq_score[BLACK];
    s += PassedPawns(pos, WHITE) - PassedPawns(pos, BLACK);
    s += KingSafety(pos, WHITE) - KingSafety(pos, BLACK);
    return pos.side == WHITE ? s : -s;
}
