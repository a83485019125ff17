// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up tables, built once by walking a 0x88 grid.
#include "board/bitboard.h"

// lsb_index[((1 << i) * 0x218A392CD3D5DBF) >> 58] = i
const int lsb_index[64] = {
     0,  1,  2,  7,  3, 13,  8, 19,  4, 25, 14, 28,  9, 34, 20, 40,
     5, 17, 26, 38, 15, 46, 29, 48, 10, 31, 35, 54, 21, 50, 41, 57,
    63,  6, 12, 18, 24, 27, 33, 39, 16, 37, 45, 47, 30, 53, 49, 56,
    62, 11, 23, 32, 36, 44, 52, 55, 61, 22, 43, 51, 60, 42, 59, 58,
};

// By piece type, NO_PIECE last.
const int piece_value[7] = { 100, 325, 325, 500, 1000, 0, 0 };

Bitboard diag_mask[64];
Bitboard anti_mask[64];
Bitboard rank_attacks[64][64];
Bitboard file_attacks[64][64];
Bitboard diag_attacks[64][64];
Bitboard anti_attacks[64][64];
uint8_t rank_attack_count[64][64];
uint8_t file_attack_count[64][64];
uint8_t diag_attack_count[64][64];
uint8_t anti_attack_count[64][64];
Bitboard pawn_attacks[2][64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard bishop_rays[64];
Bitboard rook_rays[64];
Bitboard passed_mask[2][64];
int pst[6][64];
int castle_mask[64];
Key zob_piece[12][64];
Key zob_castle[16];
Key zob_ep[8];

// Direction lists on the 0x88 grid: one file step is 1, one rank step 16.
static const int line_deltas[4][2] = { { 1, -1 }, { 16, -16 }, { 17, -17 }, { 15, -15 } };
static const int pawn_deltas[2][2] = { { 15, 17 }, { -17, -15 } };
static const int knight_deltas[8] = { -33, -31, -18, -14, 14, 18, 31, 33 };
static const int king_deltas[8] = { -17, -16, -15, -1, 1, 15, 16, 17 };

// Piece-square profile by file or rank.
static const int profile[8] = { 0, 2, 4, 5, 5, 4, 2, 0 };

static int ToX88(int sq) { return (sq & 7) | ((sq >> 3) << 4); }
static int FromX88(int x) { return (x & 7) | ((x & 0x70) >> 1); }
static bool OnBoard(int x) { return (x & 0x88) == 0; }

static void InitDiagonalMasks() {
    for (int sq = 0; sq < 64; sq++) {
        int f = sq & 7, r = sq >> 3;
        int d = f - r, e = f + r - 7;
        diag_mask[sq] = d > 0 ? 0x8040201008040201ULL >> (8 * d)
                              : 0x8040201008040201ULL << (-8 * d);
        anti_mask[sq] = e > 0 ? 0x0102040810204080ULL << (8 * e)
                              : 0x0102040810204080ULL >> (-8 * e);
    }
}

// For every square and 6-bit inner occupancy o, walk both rays of a line.
// Bit k of (o << 1) is the occupancy of the line's k-th square: by rank
// for the file table, by file for the others.
static void InitLineTables() {
    Bitboard (*tables[4])[64] = { rank_attacks, file_attacks, diag_attacks, anti_attacks };
    uint8_t (*counts[4])[64] = { rank_attack_count, file_attack_count, diag_attack_count,
                                 anti_attack_count };
    for (int kind = 0; kind < 4; kind++) {
        for (int sq = 0; sq < 64; sq++) {
            for (int o = 0; o < 64; o++) {
                Bitboard attacks = 0;
                for (int d = 0; d < 2; d++) {
                    int delta = line_deltas[kind][d];
                    for (int x = ToX88(sq) + delta; OnBoard(x); x += delta) {
                        int s = FromX88(x);
                        attacks |= SquareBB(s);
                        int bit = kind == 1 ? s >> 3 : s & 7;
                        if ((o << 1) & (1 << bit))
                            break;
                    }
                }
                tables[kind][sq][o] = attacks;
                counts[kind][sq][o] = (uint8_t)PopCount(attacks);
            }
        }
    }
}

static Bitboard StepTargets(int sq, const int* deltas, int count) {
    Bitboard targets = 0;
    for (int i = 0; i < count; i++) {
        int x = ToX88(sq) + deltas[i];
        if (OnBoard(x))
            targets |= SquareBB(FromX88(x));
    }
    return targets;
}

static void InitStepTables() {
    for (int sq = 0; sq < 64; sq++) {
        pawn_attacks[WHITE][sq] = StepTargets(sq, pawn_deltas[WHITE], 2);
        pawn_attacks[BLACK][sq] = StepTargets(sq, pawn_deltas[BLACK], 2);
        knight_attacks[sq] = StepTargets(sq, knight_deltas, 8);
        king_attacks[sq] = StepTargets(sq, king_deltas, 8);
    }
}

// Squares on the same and neighbouring files strictly ahead of the square.
static void InitPassedMasks() {
    for (int sq = 0; sq < 64; sq++) {
        int f = sq & 7, r = sq >> 3;
        passed_mask[WHITE][sq] = passed_mask[BLACK][sq] = 0;
        for (int file = f - 1; file <= f + 1; file++) {
            if (file < 0 || file > 7)
                continue;
            for (int rank = r + 1; rank < 8; rank++)
                passed_mask[WHITE][sq] |= SquareBB(rank * 8 + file);
            for (int rank = 0; rank < r; rank++)
                passed_mask[BLACK][sq] |= SquareBB(rank * 8 + file);
        }
    }
}

// Every row is symmetric between files a and h and ranks 1 and 8, so both
// colours read it unmirrored.
static void InitPieceSquareTable() {
    for (int sq = 0; sq < 64; sq++) {
        int tf = profile[sq & 7], c = tf + profile[sq >> 3];
        pst[PAWN][sq] = 2 * c;
        pst[KNIGHT][sq] = 4 * c;
        pst[BISHOP][sq] = 2 * c;
        pst[ROOK][sq] = tf;
        pst[QUEEN][sq] = c;
        pst[KING][sq] = 6 * c;
    }
}

// Rights that survive a move touching the square.
static void InitCastleMask() {
    for (int sq = 0; sq < 64; sq++)
        castle_mask[sq] = 15;
    castle_mask[A1] = 15 & ~CASTLE_WQ;
    castle_mask[E1] = 15 & ~(CASTLE_WK | CASTLE_WQ);
    castle_mask[H1] = 15 & ~CASTLE_WK;
    castle_mask[A8] = 15 & ~CASTLE_BQ;
    castle_mask[E8] = 15 & ~(CASTLE_BK | CASTLE_BQ);
    castle_mask[H8] = 15 & ~CASTLE_BK;
}

// Keys from a 64-bit linear congruential generator, drawn in a fixed order:
// pieces by code and square, castling values, en-passant files.
static void InitHashKeys() {
    Key state = 1;
    for (int code = 0; code < 12; code++)
        for (int sq = 0; sq < 64; sq++)
            zob_piece[code][sq] = state = state * 1103515245ULL + 12345ULL;
    for (int i = 0; i < 16; i++)
        zob_castle[i] = state = state * 1103515245ULL + 12345ULL;
    for (int i = 0; i < 8; i++)
        zob_ep[i] = state = state * 1103515245ULL + 12345ULL;
}

// What a bishop and a rook on the square reach on an empty board.
static void InitRays() {
    for (int sq = 0; sq < 64; sq++) {
        bishop_rays[sq] = BishopAttacks(sq, 0);
        rook_rays[sq] = RookAttacks(sq, 0);
    }
}

void InitTables() {
    InitDiagonalMasks();
    InitLineTables();
    InitRays();
    InitStepTables();
    InitPassedMasks();
    InitPieceSquareTable();
    InitCastleMask();
    InitHashKeys();
}
