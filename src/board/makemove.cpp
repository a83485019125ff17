// SPDX-License-Identifier: GPL-3.0-or-later
// Make and unmake. Every update is a fixed number of table reads and
// exclusive ors; unmake puts the saved key back instead of recomputing it.
#include "board/makemove.h"

#include "board/bitboard.h"

// Toggle the squares of bb for a piece of colour and type in both
// bitboard sets.
static void ToggleBits(Position& pos, int color, int type, Bitboard bb) {
    pos.color_bb[color] ^= bb;
    pos.type_bb[type] ^= bb;
}

// The rook's squares of a castling move: king-side from from + 3 to to - 1,
// queen-side from from - 4 to to + 1.
static void CastleRookSquares(int from, int to, int& rook_from, int& rook_to) {
    if (to > from) {
        rook_from = from + 3;
        rook_to = to - 1;
    } else {
        rook_from = from - 4;
        rook_to = to + 1;
    }
}

void MakeMove(Position& pos, Move move, UndoInfo& undo) {
    int us = pos.side, them = us ^ 1;
    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKindOf(move);
    int piece = pos.board[from], p = piece >> 1;
    int v = pos.board[to] >> 1;

    // 1-2. History and undo
    pos.key_history[pos.history_len++] = pos.key;
    undo.captured = v;
    undo.castle_flags = pos.castle_flags;
    undo.ep_square = pos.ep_square;
    undo.rule50 = pos.rule50;
    undo.key = pos.key;

    // 3. Fifty-move counter: pawn moves and captures reset it
    if (p != PAWN && v == NO_PIECE)
        pos.rule50++;
    else
        pos.rule50 = 0;

    // 4. Castling rights (once they are gone, there is nothing to update)
    if (pos.castle_flags) {
        int rights = pos.castle_flags & castle_mask[from] & castle_mask[to];
        pos.key ^= zob_castle[pos.castle_flags] ^ zob_castle[rights];
        pos.castle_flags = rights;
    }

    // 5. En passant
    if (pos.ep_square != NO_SQUARE) {
        pos.key ^= zob_ep[pos.ep_square & 7];
        pos.ep_square = NO_SQUARE;
    }

    // 6. Move the piece
    pos.board[from] = EMPTY;
    pos.board[to] = piece;
    pos.key ^= zob_piece[piece][from] ^ zob_piece[piece][to];
    ToggleBits(pos, us, p, SquareBB(from) | SquareBB(to));
    pos.psq_score[us] += pst[p][to] - pst[p][from];
    if (p == KING)
        pos.king_square[us] = to;

    // 7. Ordinary capture, promotions that capture included
    if (v != NO_PIECE) {
        pos.key ^= zob_piece[v * 2 + them][to];
        ToggleBits(pos, them, v, SquareBB(to));
        pos.material[them] -= piece_value[v];
        pos.psq_score[them] -= pst[v][to];
    }

    // 8. What the kind adds
    switch (kind) {
    case MOVE_NORMAL:
        break;
    case MOVE_CASTLE: {
        int rook_from, rook_to, rook = ROOK * 2 + us;
        CastleRookSquares(from, to, rook_from, rook_to);
        pos.board[rook_from] = EMPTY;
        pos.board[rook_to] = rook;
        pos.key ^= zob_piece[rook][rook_from] ^ zob_piece[rook][rook_to];
        ToggleBits(pos, us, ROOK, SquareBB(rook_from) | SquareBB(rook_to));
        pos.psq_score[us] += pst[ROOK][rook_to] - pst[ROOK][rook_from];
        break;
    }
    case MOVE_EP: {
        int c = to ^ 8;
        pos.board[c] = EMPTY;
        pos.key ^= zob_piece[them][c];
        ToggleBits(pos, them, PAWN, SquareBB(c));
        pos.material[them] -= piece_value[PAWN];
        pos.psq_score[them] -= pst[PAWN][c];
        break;
    }
    case MOVE_DOUBLE: {
        // The skipped square counts only when an enemy pawn could take there.
        int s = to ^ 8;
        if (pawn_attacks[us][s] & PiecesOf(pos, them, PAWN)) {
            pos.ep_square = s;
            pos.key ^= zob_ep[s & 7];
        }
        break;
    }
    default: {
        int q = kind - 3, code = q * 2 + us;
        pos.board[to] = code;
        pos.key ^= zob_piece[us][to] ^ zob_piece[code][to];
        pos.type_bb[PAWN] ^= SquareBB(to);
        pos.type_bb[q] ^= SquareBB(to);
        pos.material[us] += piece_value[q] - piece_value[PAWN];
        pos.psq_score[us] += pst[q][to] - pst[PAWN][to];
        break;
    }
    }

    // 9. Turn; the inverted key stands for black to move
    pos.side ^= 1;
    pos.key = ~pos.key;
}

void UnmakeMove(Position& pos, Move move, const UndoInfo& undo) {
    int them = pos.side, us = them ^ 1;
    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKindOf(move);

    // 1. Saved state
    pos.castle_flags = undo.castle_flags;
    pos.ep_square = undo.ep_square;
    pos.rule50 = undo.rule50;
    pos.key = undo.key;
    pos.history_len--;

    // 2. Move the piece back (for a promotion, the promoted piece)
    int p = pos.board[to] >> 1;
    pos.board[from] = p * 2 + us;
    pos.board[to] = EMPTY;
    ToggleBits(pos, us, p, SquareBB(from) | SquareBB(to));
    pos.psq_score[us] += pst[p][from] - pst[p][to];
    if (p == KING)
        pos.king_square[us] = from;

    // 3. Captured piece
    int v = undo.captured;
    if (v != NO_PIECE) {
        pos.board[to] = v * 2 + them;
        ToggleBits(pos, them, v, SquareBB(to));
        pos.material[them] += piece_value[v];
        pos.psq_score[them] += pst[v][to];
    }

    // 4. What the kind added
    switch (kind) {
    case MOVE_NORMAL:
    case MOVE_DOUBLE:
        break;
    case MOVE_CASTLE: {
        int rook_from, rook_to;
        CastleRookSquares(from, to, rook_from, rook_to);
        pos.board[rook_to] = EMPTY;
        pos.board[rook_from] = ROOK * 2 + us;
        ToggleBits(pos, us, ROOK, SquareBB(rook_from) | SquareBB(rook_to));
        pos.psq_score[us] += pst[ROOK][rook_from] - pst[ROOK][rook_to];
        break;
    }
    case MOVE_EP: {
        int c = to ^ 8;
        pos.board[c] = them;
        ToggleBits(pos, them, PAWN, SquareBB(c));
        pos.material[them] += piece_value[PAWN];
        pos.psq_score[them] += pst[PAWN][c];
        break;
    }
    default:
        pos.board[from] = us;
        pos.type_bb[PAWN] ^= SquareBB(from);
        pos.type_bb[p] ^= SquareBB(from);
        pos.material[us] += piece_value[PAWN] - piece_value[p];
        pos.psq_score[us] += pst[PAWN][from] - pst[p][from];
        break;
    }

    // 5. Turn
    pos.side ^= 1;
}

void MakeNullMove(Position& pos, UndoInfo& undo) {
    undo.ep_square = pos.ep_square;
    undo.rule50 = pos.rule50;
    undo.key = pos.key;
    // The slot is left as it is: rule50 restarts at 0, so the repetition
    // test never reads it.
    pos.history_len++;
    pos.rule50 = 0;
    if (pos.ep_square != NO_SQUARE) {
        pos.key ^= zob_ep[pos.ep_square & 7];
        pos.ep_square = NO_SQUARE;
    }
    pos.side ^= 1;
    pos.key = ~pos.key;
}

void UnmakeNullMove(Position& pos, const UndoInfo& undo) {
    pos.ep_square = undo.ep_square;
    pos.rule50 = undo.rule50;
    pos.key = undo.key;
    pos.history_len--;
    pos.side ^= 1;
}
