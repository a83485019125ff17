// Static evaluation. Material and piece-square sums are kept by make and
// unmake; only mobility, passed pawns and the king term are computed here.
#include "eval/eval.h"

#include "board/bitboard.h"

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

int Mobility(const Position& pos, int color) {
    Bitboard occ = Occupied(pos);
    Bitboard queens = PiecesOf(pos, color, QUEEN);
    int score = 0;
    // Squares of the colour's own pieces count as well. A queen counts the
    // squares of a bishop and a rook on its square, at weight 1.
    for (Bitboard b = PiecesOf(pos, color, BISHOP); b; b &= b - 1)
        score += BISHOP_MOBILITY * BishopAttackCount(FirstOne(b), occ);
    for (Bitboard b = PiecesOf(pos, color, ROOK); b; b &= b - 1)
        score += ROOK_MOBILITY * RookAttackCount(FirstOne(b), occ);
    for (Bitboard b = queens; b; b &= b - 1) {
        int sq = FirstOne(b);
        score += QUEEN_MOBILITY * (BishopAttackCount(sq, occ) + RookAttackCount(sq, occ));
    }
    return score;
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
    int s = pos.material[WHITE] - pos.material[BLACK];
    // The window looks at the material difference alone.
    if (s >= -LAZY_WINDOW && s <= LAZY_WINDOW)
        s += Mobility(pos, WHITE) - Mobility(pos, BLACK);
    s += pos.psq_score[WHITE] - pos.psq_score[BLACK];
    s += PassedPawns(pos, WHITE) - PassedPawns(pos, BLACK);
    s += KingSafety(pos, WHITE) - KingSafety(pos, BLACK);
    return pos.side == WHITE ? s : -s;
}
