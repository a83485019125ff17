// SPDX-License-Identifier: GPL-3.0-or-later
// Squares, colours, pieces, the move encoding and the position record.
#pragma once

#include <stdint.h>

typedef uint64_t Bitboard;
typedef uint64_t Key;

// Squares: sq = rank * 8 + file, a1 = 0, h1 = 7, a8 = 56, h8 = 63.
// Bit sq of a bitboard stands for square sq.
enum Square {
    A1, B1, C1, D1, E1, F1, G1, H1,
    A2, B2, C2, D2, E2, F2, G2, H2,
    A3, B3, C3, D3, E3, F3, G3, H3,
    A4, B4, C4, D4, E4, F4, G4, H4,
    A5, B5, C5, D5, E5, F5, G5, H5,
    A6, B6, C6, D6, E6, F6, G6, H6,
    A7, B7, C7, D7, E7, F7, G7, H7,
    A8, B8, C8, D8, E8, F8, G8, H8,
    NO_SQUARE
};

enum Color { WHITE = 0, BLACK = 1 };

// Piece types; NO_PIECE is the type of an empty square.
enum PieceType { PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING, NO_PIECE };

// Piece codes are type * 2 + colour, in the FEN letter order "PpNnBbRrQqKk".
// EMPTY >> 1 is NO_PIECE.
enum { EMPTY = 12 };

// Castling rights, one bit each.
enum { CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8 };

// A move packs from (bits 0-5), to (bits 6-11) and kind (bits 12-15).
// 0 means no move. A move is a promotion exactly when bit 14 is set;
// the promoted type is kind - 3.
typedef int Move;

enum MoveKind {
    MOVE_NORMAL, MOVE_CASTLE, MOVE_EP, MOVE_DOUBLE,
    MOVE_PROMO_N, MOVE_PROMO_B, MOVE_PROMO_R, MOVE_PROMO_Q
};

const int MOVE_TO_SHIFT = 6;
const int MOVE_KIND_SHIFT = 12;
const int MOVE_PROMO_BIT = 0x4000;

inline Move EncodeMove(int from, int to, int kind) {
    return from | (to << MOVE_TO_SHIFT) | (kind << MOVE_KIND_SHIFT);
}
inline int MoveFrom(Move m) { return m & 63; }
inline int MoveTo(Move m) { return (m >> MOVE_TO_SHIFT) & 63; }
inline int MoveKindOf(Move m) { return (m >> MOVE_KIND_SHIFT) & 15; }
inline bool IsPromotion(Move m) { return (m & MOVE_PROMO_BIT) != 0; }

// The four castling moves, written as the king's own move.
const Move CASTLE_E1G1 = 4484;
const Move CASTLE_E1C1 = 4228;
const Move CASTLE_E8G8 = 8124;
const Move CASTLE_E8C8 = 7868;

// Limits.
const int MAX_MOVES = 256;          // moves a generator writes for one family
const int MAX_PLY = 63;             // deepest node the search enters
const int KEY_HISTORY_SIZE = 1024;  // keys kept for the repetition test

// The board twice over (square array and bitboards) with the sums, key and
// game state kept up to date by MakeMove and UnmakeMove.
struct Position {
    Bitboard color_bb[2];
    Bitboard type_bb[6];
    int board[64];
    int king_square[2];
    int material[2];
    int psq_score[2];
    Key key;
    int side;
    int castle_flags;
    int ep_square;
    int rule50;
    int history_len;
    Key key_history[KEY_HISTORY_SIZE];
};

// What MakeMove saves for UnmakeMove.
struct UndoInfo {
    int captured;
    int castle_flags;
    int ep_square;
    int rule50;
    Key key;
};

const Bitboard FILE_A = 0x0101010101010101ULL;
const Bitboard FILE_H = 0x8080808080808080ULL;

inline Bitboard SquareBB(int sq) { return 1ULL << sq; }
inline Bitboard Occupied(const Position& pos) {
    return pos.color_bb[WHITE] | pos.color_bb[BLACK];
}
inline Bitboard PiecesOf(const Position& pos, int color, int type) {
    return pos.color_bb[color] & pos.type_bb[type];
}
