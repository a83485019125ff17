// SPDX-License-Identifier: GPL-3.0-or-later
// Move generators. Pawn moves of one direction come from one shift of the
// whole pawn set and are written in ascending order of the to-square;
// pieces are walked lowest square first, and so are their targets.
#include "movegen/movegen.h"

#include "board/attacks.h"
#include "board/makemove.h"

static const Bitboard RANK_2 = 0x000000000000FF00ULL;
static const Bitboard RANK_7 = 0x00FF000000000000ULL;

// Pawn geometry of one colour: steps toward the a-file, the h-file and
// straight ahead, the rank it promotes from and the rank of double steps.
struct PawnDirs {
    int toward_a, toward_h, push;
    Bitboard promo_rank, start_rank;
};

static const PawnDirs pawn_dirs[2] = {
    { 7, 9, 8, RANK_7, RANK_2 },
    { -9, -7, -8, RANK_2, RANK_7 },
};

static Bitboard Shift(Bitboard bb, int delta) {
    return delta > 0 ? bb << delta : bb >> -delta;
}

static bool IsFull(const Move* list, const Move* start) {
    return list - start >= MAX_MOVES;
}

// One move to every square of targets, from a single square.
static Move* AddPieceMoves(Move* list, int from, Bitboard targets) {
    while (targets) {
        *list++ = EncodeMove(from, FirstOne(targets), MOVE_NORMAL);
        targets &= targets - 1;
    }
    return list;
}

// One move of the given kind to every square of targets, from to - delta.
static Move* AddPawnMoves(Move* list, Bitboard targets, int delta, int kind) {
    while (targets) {
        int to = FirstOne(targets);
        *list++ = EncodeMove(to - delta, to, kind);
        targets &= targets - 1;
    }
    return list;
}

// Four promotions per target, queen first and knight last.
static Move* AddPromotions(Move* list, Bitboard targets, int delta) {
    while (targets) {
        int to = FirstOne(targets);
        for (int kind = MOVE_PROMO_Q; kind >= MOVE_PROMO_N; kind--)
            *list++ = EncodeMove(to - delta, to, kind);
        targets &= targets - 1;
    }
    return list;
}

// Moves of every piece of one type to the squares of `mask`. A slider
// whose rays on an empty board miss the mask has no move there.
template <int TYPE>
static Move* AddPieces(const Position& pos, Move* list, const Move* start, Bitboard mask) {
    Bitboard occ = Occupied(pos);
    for (Bitboard pieces = PiecesOf(pos, pos.side, TYPE); pieces; pieces &= pieces - 1) {
        if (IsFull(list, start))
            return list;
        int from = FirstOne(pieces);
        if (TYPE == BISHOP && !(bishop_rays[from] & mask))
            continue;
        if (TYPE == ROOK && !(rook_rays[from] & mask))
            continue;
        if (TYPE == QUEEN && !((bishop_rays[from] | rook_rays[from]) & mask))
            continue;
        list = AddPieceMoves(list, from, PieceAttacks(TYPE, from, occ) & mask);
    }
    return list;
}

// Moves of every knight, bishop, rook and queen to the squares of `mask`.
static Move* AddPieceFamily(const Position& pos, Move* list, const Move* start, Bitboard mask) {
    list = AddPieces<KNIGHT>(pos, list, start, mask);
    list = AddPieces<BISHOP>(pos, list, start, mask);
    list = AddPieces<ROOK>(pos, list, start, mask);
    return AddPieces<QUEEN>(pos, list, start, mask);
}

Move* GenCaptures(const Position& pos, Move* list) {
    const Move* start = list;
    const PawnDirs& d = pawn_dirs[pos.side];
    Bitboard enemy = pos.color_bb[pos.side ^ 1];
    Bitboard empty = ~Occupied(pos);
    Bitboard pawns = PiecesOf(pos, pos.side, PAWN);
    Bitboard promoting = pawns & d.promo_rank, others = pawns & ~d.promo_rank;

    // 1-3. Promotions: capturing toward the a-file, toward the h-file, pushes
    list = AddPromotions(list, Shift(promoting & ~FILE_A, d.toward_a) & enemy, d.toward_a);
    list = AddPromotions(list, Shift(promoting & ~FILE_H, d.toward_h) & enemy, d.toward_h);
    list = AddPromotions(list, Shift(promoting, d.push) & empty, d.push);

    // 4-5. Ordinary pawn captures
    list = AddPawnMoves(list, Shift(others & ~FILE_A, d.toward_a) & enemy, d.toward_a, MOVE_NORMAL);
    list = AddPawnMoves(list, Shift(others & ~FILE_H, d.toward_h) & enemy, d.toward_h, MOVE_NORMAL);
    if (IsFull(list, start))
        return list;

    // 6. En passant: the capture toward the a-file first
    int ep = pos.ep_square;
    if (ep != NO_SQUARE) {
        int from_a = ep - d.toward_a, from_h = ep - d.toward_h;
        if (from_a >= 0 && from_a < 64 && (pawns & ~FILE_A & SquareBB(from_a)))
            *list++ = EncodeMove(from_a, ep, MOVE_EP);
        if (from_h >= 0 && from_h < 64 && (pawns & ~FILE_H & SquareBB(from_h)))
            *list++ = EncodeMove(from_h, ep, MOVE_EP);
    }

    // 7-11. Pieces, then the king
    list = AddPieceFamily(pos, list, start, enemy);
    if (IsFull(list, start))
        return list;
    int king = pos.king_square[pos.side];
    return AddPieceMoves(list, king, king_attacks[king] & enemy);
}

Move* GenQuiets(const Position& pos, Move* list) {
    const Move* start = list;
    const PawnDirs& d = pawn_dirs[pos.side];
    int them = pos.side ^ 1;
    Bitboard occ = Occupied(pos), empty = ~occ;
    Bitboard pawns = PiecesOf(pos, pos.side, PAWN);

    // 1-2. Castling: the king's square and the one it passes must be safe;
    // the landing square is left to the search's legality test.
    if (pos.side == WHITE) {
        if ((pos.castle_flags & CASTLE_WK) && !(occ & 0x60ULL)
            && !IsAttacked(pos, E1, them) && !IsAttacked(pos, F1, them))
            *list++ = CASTLE_E1G1;
        if ((pos.castle_flags & CASTLE_WQ) && !(occ & 0x0EULL)
            && !IsAttacked(pos, E1, them) && !IsAttacked(pos, D1, them))
            *list++ = CASTLE_E1C1;
    } else {
        if ((pos.castle_flags & CASTLE_BK) && !(occ & 0x6000000000000000ULL)
            && !IsAttacked(pos, E8, them) && !IsAttacked(pos, F8, them))
            *list++ = CASTLE_E8G8;
        if ((pos.castle_flags & CASTLE_BQ) && !(occ & 0x0E00000000000000ULL)
            && !IsAttacked(pos, E8, them) && !IsAttacked(pos, D8, them))
            *list++ = CASTLE_E8C8;
    }

    // 3-4. Double steps, then single pushes of pawns that do not promote
    Bitboard one_step = Shift(pawns & d.start_rank, d.push) & empty;
    list = AddPawnMoves(list, Shift(one_step, d.push) & empty, 2 * d.push, MOVE_DOUBLE);
    list = AddPawnMoves(list, Shift(pawns & ~d.promo_rank, d.push) & empty, d.push, MOVE_NORMAL);

    // 5-9. Pieces, then the king
    list = AddPieceFamily(pos, list, start, empty);
    if (IsFull(list, start))
        return list;
    int king = pos.king_square[pos.side];
    return AddPieceMoves(list, king, king_attacks[king] & empty);
}

bool IsLegal(Position& pos, Move move) {
    Move list[2 * MOVE_LIST_SIZE];
    Move* end = GenQuiets(pos, GenCaptures(pos, list));
    for (Move* m = list; m < end; m++) {
        if (*m != move)
            continue;
        UndoInfo undo;
        int us = pos.side;
        MakeMove(pos, move, undo);
        bool legal = !InCheck(pos, us);
        UnmakeMove(pos, move, undo);
        return legal;
    }
    return false;
}
