// Start-up tables, bit primitives and the sliding-piece line lookups.
#pragma once

#include "board/types.h"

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
    return __builtin_ctzll(bb);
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
inline int RankIndex(int sq, Bitboard occ) {
    return (int)((occ >> ((sq & 56) | 1)) & 63);
}
inline int FileIndex(int sq, Bitboard occ) {
    Bitboard line = (occ >> (sq & 7)) & 0x0101010101010101ULL;
    return (int)((line * 0x0204081020408000ULL) >> 58);
}
inline int DiagIndex(int sq, Bitboard occ) {
    return (int)(((occ & diag_mask[sq]) * 0x0202020202020202ULL) >> 58);
}
inline int AntiIndex(int sq, Bitboard occ) {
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
