// SPDX-License-Identifier: GPL-3.0-or-later
// FEN loading: a checking walk over the text into a scratch position, which
// is copied over the caller's only when the whole text has been accepted.
#include "board/fen.h"

#include <string.h>

#include "board/attacks.h"

const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

static const char PIECE_LETTERS[] = "PpNnBbRrQqKk";

Key ComputeKey(const Position& pos) {
    Key key = 0;
    for (int sq = 0; sq < 64; sq++)
        if (pos.board[sq] != EMPTY)
            key ^= zob_piece[pos.board[sq]][sq];
    key ^= zob_castle[pos.castle_flags];
    if (pos.ep_square != NO_SQUARE)
        key ^= zob_ep[pos.ep_square & 7];
    return pos.side == BLACK ? ~key : key;
}

static int PieceCode(char c) {
    for (int code = 0; code < 12; code++)
        if (PIECE_LETTERS[code] == c)
            return code;
    return -1;
}

static void PutPiece(Position& pos, int code, int sq) {
    int color = code & 1, type = code >> 1;
    pos.board[sq] = code;
    pos.color_bb[color] ^= SquareBB(sq);
    pos.type_bb[type] ^= SquareBB(sq);
    if (type == KING)
        pos.king_square[color] = sq;
    pos.material[color] += piece_value[type];
    pos.psq_score[color] += pst[type][sq];
}

// Piece placement, from the eighth rank down. Returns the character after
// the blank that ends the field, or null with *why set.
static const char* ReadPlacement(Position& pos, const char* c, const char** why) {
    for (int r = 7; r >= 0; r--) {
        int f = 0;
        while (f < 8) {
            char ch = *c;
            if (ch >= '1' && ch <= '8') {
                int n = ch - '0';
                if (f + n > 8) {
                    *why = "a rank of the placement has more than eight squares";
                    return nullptr;
                }
                for (int i = 0; i < n; i++)
                    pos.board[r * 8 + f + i] = EMPTY;
                f += n;
            } else if (PieceCode(ch) >= 0) {
                PutPiece(pos, PieceCode(ch), r * 8 + f);
                f++;
            } else if (ch == '/' || ch == ' ' || ch == '\0') {
                *why = ch == '\0' ? "the text ends inside the placement"
                                  : "a rank of the placement has fewer than eight squares";
                return nullptr;
            } else {
                *why = "the placement holds a letter outside PpNnBbRrQqKk";
                return nullptr;
            }
            c++;
        }
        char sep = *c;
        if (sep != (r > 0 ? '/' : ' ')) {
            if (sep == '\0')
                *why = r > 0 ? "the text ends inside the placement" : "the side to move is missing";
            else if (r > 0 && sep == ' ')
                *why = "the placement has fewer than eight ranks";
            else if (r == 0 && sep == '/')
                *why = "the placement has more than eight ranks";
            else
                *why = "a rank of the placement has more than eight squares";
            return nullptr;
        }
        c++;
    }
    return c;
}

// Castling field: '-' or a non-empty subsequence of "KQkq", then a blank.
static const char* ReadCastling(Position& pos, const char* c, const char** why) {
    if (*c == '-') {
        c++;
    } else {
        static const char order[] = "KQkq";
        const char* start = c;
        for (int i = 0; i < 4; i++)
            if (*c == order[i]) {
                pos.castle_flags |= 1 << i;
                c++;
            }
        if (c == start) {
            *why = *c == '\0' ? "the castling field is missing"
                              : "the castling field is neither - nor letters of KQkq";
            return nullptr;
        }
    }
    if (*c != ' ') {
        *why = *c == '\0' ? "the en-passant field is missing"
                          : "the castling field is neither - nor letters of KQkq in that order";
        return nullptr;
    }
    return c + 1;
}

// Drops castling rights whose king or rook is not on its start square, so
// that castling never moves a piece that is not there.
static bool DropUnbackedRights(Position& pos) {
    static const int rights[4] = { CASTLE_WK, CASTLE_WQ, CASTLE_BK, CASTLE_BQ };
    static const int king_sq[4] = { E1, E1, E8, E8 };
    static const int rook_sq[4] = { H1, A1, H8, A8 };
    int before = pos.castle_flags;
    for (int i = 0; i < 4; i++) {
        int color = i >> 1;
        if (pos.board[king_sq[i]] != KING * 2 + color || pos.board[rook_sq[i]] != ROOK * 2 + color)
            pos.castle_flags &= ~rights[i];
    }
    return pos.castle_flags != before;
}

// Keeps the en-passant square only when a pawn of the side to move attacks
// it and the pawn that just advanced two squares is really there.
static int CheckedEpSquare(const Position& pos, int ep) {
    int us = pos.side, them = us ^ 1;
    int ep_rank = us == WHITE ? 5 : 2;
    int pushed = ep ^ 8;                // where the advanced pawn stands
    int origin = us == WHITE ? ep + 8 : ep - 8;  // where it came from
    if ((ep >> 3) != ep_rank || pos.board[ep] != EMPTY || pos.board[origin] != EMPTY
        || pos.board[pushed] != PAWN * 2 + them)
        return NO_SQUARE;
    if (!(pawn_attacks[them][ep] & PiecesOf(pos, us, PAWN)))
        return NO_SQUARE;
    return ep;
}

bool LoadFen(Position& pos, const char* text, const char** message) {
    const char* unused;
    const char** why = message ? message : &unused;
    *why = nullptr;

    Position p;
    memset(&p, 0, sizeof p);
    p.king_square[WHITE] = E1;
    p.king_square[BLACK] = E8;
    p.ep_square = NO_SQUARE;

    const char* c = ReadPlacement(p, text, why);
    if (!c)
        return false;

    // Side to move
    if (*c != 'w' && *c != 'b') {
        *why = *c == '\0' ? "the side to move is missing" : "the side to move is neither w nor b";
        return false;
    }
    p.side = *c == 'w' ? WHITE : BLACK;
    c++;
    if (*c != ' ') {
        *why = *c == '\0' ? "the castling field is missing" : "the side to move is neither w nor b";
        return false;
    }
    c = ReadCastling(p, c + 1, why);
    if (!c)
        return false;

    // En-passant field
    int ep = NO_SQUARE;
    if (*c == '-') {
        c++;
    } else if (*c == '\0') {
        *why = "the en-passant field is missing";
        return false;
    } else {
        if (c[0] < 'a' || c[0] > 'h' || c[1] < '1' || c[1] > '8') {
            *why = "the en-passant square is off the board";
            return false;
        }
        ep = (c[1] - '1') * 8 + (c[0] - 'a');
        c += 2;
    }
    if (*c != ' ' && *c != '\0') {
        *why = "the en-passant field is neither - nor a square";
        return false;
    }

    // Positions the engine cannot play from
    if (PopCount(PiecesOf(p, WHITE, KING)) != 1 || PopCount(PiecesOf(p, BLACK, KING)) != 1) {
        *why = "each side needs exactly one king";
        return false;
    }
    for (int color = WHITE; color <= BLACK; color++)
        if (PopCount(p.color_bb[color]) > 16 || PopCount(PiecesOf(p, color, PAWN)) > 8) {
            *why = "a side has more than sixteen pieces or more than eight pawns";
            return false;
        }
    if (InCheck(p, p.side ^ 1)) {
        *why = "the side not to move is in check";
        return false;
    }

    if (DropUnbackedRights(p))
        *why = "castling rights without their king and rook in place are ignored";
    if (ep != NO_SQUARE)
        p.ep_square = CheckedEpSquare(p, ep);
    p.key = ComputeKey(p);

    // rule50 and history_len stay 0: the move counters are not read.
    memcpy(&pos, &p, sizeof p);
    return true;
}
