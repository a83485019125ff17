// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the unit tests: table set-up, FEN loading, a full
// recount of a position's incremental fields, and comparison of positions.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/types.h"
#include "movegen/movegen.h"
#include "uci/movetext.h"

// A piece letter of the other colour.
inline char SwapCase(char c) {
    return std::isupper((unsigned char)c) ? (char)std::tolower((unsigned char)c)
                                          : (char)std::toupper((unsigned char)c);
}

// The four FEN fields of a position, written from the board array.
inline std::string ToFen(const Position& pos) {
    static const char letters[] = "PpNnBbRrQqKk";
    std::string fen;
    for (int r = 7; r >= 0; r--) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            int code = pos.board[r * 8 + f];
            if (code == EMPTY) {
                empty++;
                continue;
            }
            if (empty)
                fen += (char)('0' + empty);
            empty = 0;
            fen += letters[code];
        }
        if (empty)
            fen += (char)('0' + empty);
        if (r > 0)
            fen += '/';
    }
    fen += pos.side == WHITE ? " w " : " b ";
    std::string rights;
    if (pos.castle_flags & CASTLE_WK) rights += 'K';
    if (pos.castle_flags & CASTLE_WQ) rights += 'Q';
    if (pos.castle_flags & CASTLE_BK) rights += 'k';
    if (pos.castle_flags & CASTLE_BQ) rights += 'q';
    fen += rights.empty() ? "-" : rights;
    fen += ' ';
    if (pos.ep_square == NO_SQUARE) {
        fen += '-';
    } else {
        fen += (char)('a' + (pos.ep_square & 7));
        fen += (char)('1' + (pos.ep_square >> 3));
    }
    return fen;
}

// Colours swapped: ranks reversed, piece letters and rights switch case,
// the other side to move, the en-passant square on the mirrored rank.
inline std::string MirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep;
    in >> placement >> side >> castling >> ep;
    std::vector<std::string> ranks;
    std::stringstream ps(placement);
    for (std::string rank; std::getline(ps, rank, '/');)
        ranks.push_back(rank);
    std::string mirrored;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
        if (!mirrored.empty())
            mirrored += '/';
        for (char c : *r)
            mirrored += SwapCase(c);
    }
    std::string rights;
    for (char c : std::string("KQkq"))
        if (castling.find(SwapCase(c)) != std::string::npos)
            rights += c;
    if (ep != "-")
        ep[1] = (char)('1' + ('8' - ep[1]));
    return mirrored + (side == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " + ep;
}

// Builds the start-up tables the first time it is called.
inline void EnsureTables() {
    static bool built = (InitTables(), true);
    (void)built;
}

// Fixture for suites that need the tables: derive from it (or use it as is
// with TEST_F).
class TablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTables(); }
};

// Loads fen into a fresh position; fails the test when the text is refused.
inline Position LoadOrFail(const char* fen) {
    EnsureTables();
    Position pos;
    memset(&pos, 0, sizeof pos);
    const char* message = nullptr;
    bool loaded = LoadFen(pos, fen, &message);
    EXPECT_TRUE(loaded) << fen << ": " << (message ? message : "");
    return pos;
}

inline std::string MoveText(Move move) {
    char text[MOVE_TEXT_SIZE];
    MoveToText(move, text);
    return text;
}

// Legal moves of pos: the generated moves whose make does not leave the
// mover's king attacked. pos is unchanged afterwards.
inline std::vector<Move> LegalMoves(Position& pos) {
    Move list[MOVE_LIST_SIZE];
    Move* end = GenCaptures(pos, list);
    end = GenQuiets(pos, end);
    std::vector<Move> legal;
    for (Move* m = list; m != end; m++) {
        UndoInfo undo;
        MakeMove(pos, *m, undo);
        if (!InCheck(pos, pos.side ^ 1))
            legal.push_back(*m);
        UnmakeMove(pos, *m, undo);
    }
    return legal;
}

// Plays space-separated move words ("e2e4 e7e5") on pos; each must be legal.
inline void PlayMoves(Position& pos, const char* words) {
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        ASSERT_TRUE(IsMoveText(word.c_str())) << word;
        Move move = TextToMove(pos, word.c_str());
        std::vector<Move> legal = LegalMoves(pos);
        ASSERT_NE(std::find(legal.begin(), legal.end(), move), legal.end())
            << word << " is not legal here";
        UndoInfo undo;
        MakeMove(pos, move, undo);
    }
}

// Recomputes every derived field of pos from its board array (bitboards,
// king squares, material, piece-square sums, key) and checks the
// en-passant and castling invariants. Names the first field that differs.
inline ::testing::AssertionResult IsConsistent(const Position& pos) {
    Bitboard color_bb[2] = { 0, 0 };
    Bitboard type_bb[6] = { 0, 0, 0, 0, 0, 0 };
    int material[2] = { 0, 0 }, psq[2] = { 0, 0 }, kings[2] = { 0, 0 };
    int king_square[2] = { -1, -1 };
    for (int sq = 0; sq < 64; sq++) {
        int code = pos.board[sq];
        if (code == EMPTY)
            continue;
        if (code < 0 || code > 11)
            return ::testing::AssertionFailure() << "board[" << sq << "] holds " << code;
        int color = code & 1, type = code >> 1;
        color_bb[color] |= SquareBB(sq);
        type_bb[type] |= SquareBB(sq);
        material[color] += piece_value[type];
        psq[color] += pst[type][sq];
        if (type == KING) {
            kings[color]++;
            king_square[color] = sq;
        }
    }
    for (int c = 0; c < 2; c++) {
        if (pos.color_bb[c] != color_bb[c])
            return ::testing::AssertionFailure() << "color_bb[" << c << "] differs";
        if (kings[c] != 1 || pos.king_square[c] != king_square[c])
            return ::testing::AssertionFailure() << "king_square[" << c << "] differs";
        if (pos.material[c] != material[c])
            return ::testing::AssertionFailure()
                   << "material[" << c << "] " << pos.material[c] << ", recount " << material[c];
        if (pos.psq_score[c] != psq[c])
            return ::testing::AssertionFailure()
                   << "psq_score[" << c << "] " << pos.psq_score[c] << ", recount " << psq[c];
    }
    for (int t = 0; t < 6; t++)
        if (pos.type_bb[t] != type_bb[t])
            return ::testing::AssertionFailure() << "type_bb[" << t << "] differs";
    if (pos.side != WHITE && pos.side != BLACK)
        return ::testing::AssertionFailure() << "side " << pos.side;
    if (pos.castle_flags < 0 || pos.castle_flags > 15)
        return ::testing::AssertionFailure() << "castle_flags " << pos.castle_flags;
    if (pos.ep_square != NO_SQUARE
        && (pos.ep_square < 0 || pos.ep_square > 63
            || !(pawn_attacks[pos.side ^ 1][pos.ep_square] & PiecesOf(pos, pos.side, PAWN))))
        return ::testing::AssertionFailure() << "ep_square " << pos.ep_square
                                             << " without a pawn to take there";
    if (pos.history_len < 0 || pos.history_len >= KEY_HISTORY_SIZE)
        return ::testing::AssertionFailure() << "history_len " << pos.history_len;
    if (pos.key != ComputeKey(pos))
        return ::testing::AssertionFailure() << "key differs from ComputeKey";
    return ::testing::AssertionSuccess();
}

// Whether two positions are equal bit for bit in every field, key_history
// counted only below history_len (the slots above are scratch). Names the
// first field that differs.
inline ::testing::AssertionResult SamePosition(const Position& a, const Position& b) {
#define PELIMORA_SAME_FIELD(field)                                          \
    if (memcmp(&a.field, &b.field, sizeof a.field) != 0)                    \
        return ::testing::AssertionFailure() << #field " differs";
    PELIMORA_SAME_FIELD(color_bb)
    PELIMORA_SAME_FIELD(type_bb)
    PELIMORA_SAME_FIELD(board)
    PELIMORA_SAME_FIELD(king_square)
    PELIMORA_SAME_FIELD(material)
    PELIMORA_SAME_FIELD(psq_score)
    PELIMORA_SAME_FIELD(key)
    PELIMORA_SAME_FIELD(side)
    PELIMORA_SAME_FIELD(castle_flags)
    PELIMORA_SAME_FIELD(ep_square)
    PELIMORA_SAME_FIELD(rule50)
    PELIMORA_SAME_FIELD(history_len)
#undef PELIMORA_SAME_FIELD
    if (memcmp(a.key_history, b.key_history, a.history_len * sizeof(Key)) != 0)
        return ::testing::AssertionFailure() << "key_history below history_len differs";
    return ::testing::AssertionSuccess();
}
