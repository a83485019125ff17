// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up tables, bit primitives and the sliding-piece line lookups.
#pragma once

#include "board/types.h"

// True where 64-bit integer work takes one instruction: on processors
// with 64-bit registers, and in WebAssembly, whose 32-bit addresses come
// with 64-bit integers. The 32-bit processors do some of the 64-bit
// bitboard work in two halves instead.
#if defined(__wasm__)
const bool WIDE_WORDS = true;
#else
const bool WIDE_WORDS = sizeof(void*) >= 8;
#endif

// Constant tables
extern const int lsb_index[64];
extern const int piece_value[7];

// Tables built by InitTables
extern Bitboard diag_mask[64];
extern Bitboard anti_mask[64];
extern Bitboard rank_attacks[64][64];
extern Bitboard file_attacks[64][64];
extern Bitboard diag_attacks[64][64];
extern Bitboard anti_attacks[64][64];
extern uint8_t rank_attack_count[64][64];
extern uint8_t file_attack_count[64][64];
extern uint8_t diag_attack_count[64][64];
extern uint8_t anti_attack_count[64][64];
extern Bitboard pawn_attacks[2][64];
extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard bishop_rays[64];
extern Bitboard rook_rays[64];
extern Bitboard passed_mask[2][64];
extern int pst[6][64];
extern int castle_mask[64];
extern Key zob_piece[12][64];
extern Key zob_castle[16];
extern Key zob_ep[8];

// Builds every table above except the two constant ones. Called once.
void InitTables();

// Square of the least significant set bit; bb must not be empty. GCC and
// Clang count trailing zeros with one instruction on every target (bsf on
// any x86, rbit and clz on ARM); elsewhere a de Bruijn multiply indexes
// lsb_index.
inline int FirstOne(Bitboard bb) {
#if defined(__GNUC__)
    if (WIDE_WORDS)
        return __builtin_ctzll(bb);
    // Two 32-bit scans, where the 64-bit one would be a library call.
    uint32_t low = (uint32_t)bb;
    return low ? __builtin_ctz(low) : 32 + __builtin_ctz((uint32_t)(bb >> 32));
#else
    return lsb_index[((bb & (0 - bb)) * 0x218A392CD3D5DBFULL) >> 58];
#endif
}

// Number of set bits, by parallel bit counting.
inline int PopCount(Bitboard x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return (int)((x * 0x0101010101010101ULL) >> 56);
}

// Line lookups: the six inner squares of the line are gathered into a 6-bit
// index by a shift (rank) or a multiply and shift (file and diagonals). The
// same index reads the attack set and its number of squares.
//
// The 32-bit programs gather the same index from the two 32-bit halves of
// the board (ranks 1-4 and 5-8), which saves them the 64-bit multiply and
// shifts; the ...ByHalves forms are exact equivalents.
inline uint32_t LowHalf(Bitboard bb) { return (uint32_t)bb; }
inline uint32_t HighHalf(Bitboard bb) { return (uint32_t)(bb >> 32); }

inline int RankIndexByHalves(int sq, Bitboard occ) {
    return (int)(((sq < 32 ? LowHalf(occ) : HighHalf(occ)) >> ((sq & 24) | 1)) & 63);
}
// The file's squares in each half go to bit 0 of their rank's byte; one
// multiply per half moves ranks 2-4 and 5-7 to the top bits.
inline int FileIndexByHalves(int sq, Bitboard occ) {
    uint32_t low = (LowHalf(occ) >> (sq & 7)) & 0x01010101U;
    uint32_t high = (HighHalf(occ) >> (sq & 7)) & 0x01010101U;
    return (int)(((low * 0x00040810U) >> 26) | ((high * 0x20408000U) >> 26));
}
// A diagonal has one square per file, so its two halves fold into one
// word without overlapping.
inline int DiagonalIndexByHalves(Bitboard line) {
    return (int)(((LowHalf(line) | HighHalf(line)) * 0x02020202U) >> 26);
}

inline int RankIndex(int sq, Bitboard occ) {
    if (!WIDE_WORDS)
        return RankIndexByHalves(sq, occ);
    return (int)((occ >> ((sq & 56) | 1)) & 63);
}
inline int FileIndex(int sq, Bitboard occ) {
    if (!WIDE_WORDS)
        return FileIndexByHalves(sq, occ);
    Bitboard line = (occ >> (sq & 7)) & 0x0101010101010101ULL;
    return (int)((line * 0x0204081020408000ULL) >> 58);
}
inline int DiagIndex(int sq, Bitboard occ) {
    if (!WIDE_WORDS)
        return DiagonalIndexByHalves(occ & diag_mask[sq]);
    return (int)(((occ & diag_mask[sq]) * 0x0202020202020202ULL) >> 58);
}
inline int AntiIndex(int sq, Bitboard occ) {
    if (!WIDE_WORDS)
        return DiagonalIndexByHalves(occ & anti_mask[sq]);
    return (int)(((occ & anti_mask[sq]) * 0x0202020202020202ULL) >> 58);
}

inline Bitboard RankAttacks(int sq, Bitboard occ) { return rank_attacks[sq][RankIndex(sq, occ)]; }
inline Bitboard FileAttacks(int sq, Bitboard occ) { return file_attacks[sq][FileIndex(sq, occ)]; }
inline Bitboard DiagAttacks(int sq, Bitboard occ) { return diag_attacks[sq][DiagIndex(sq, occ)]; }
inline Bitboard AntiAttacks(int sq, Bitboard occ) { return anti_attacks[sq][AntiIndex(sq, occ)]; }
inline Bitboard BishopAttacks(int sq, Bitboard occ) {
    return DiagAttacks(sq, occ) | AntiAttacks(sq, occ);
}
inline Bitboard RookAttacks(int sq, Bitboard occ) {
    return RankAttacks(sq, occ) | FileAttacks(sq, occ);
}
inline Bitboard QueenAttacks(int sq, Bitboard occ) {
    return BishopAttacks(sq, occ) | RookAttacks(sq, occ);
}

// PopCount of the attack sets above, read from tables. The two lines of a
// piece share no square, so their counts add up.
inline int BishopAttackCount(int sq, Bitboard occ) {
    return diag_attack_count[sq][DiagIndex(sq, occ)] + anti_attack_count[sq][AntiIndex(sq, occ)];
}
inline int RookAttackCount(int sq, Bitboard occ) {
    return rank_attack_count[sq][RankIndex(sq, occ)] + file_attack_count[sq][FileIndex(sq, occ)];
}
