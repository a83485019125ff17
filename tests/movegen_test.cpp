// SPDX-License-Identifier: GPL-3.0-or-later
// Move generation: the order in which the generators write their moves, the
// two families over long random games, the exchange evaluation, the
// playability test for stored moves, and the staged move picker with its
// killer and history tables.
#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/exchange.h"
#include "movegen/history.h"
#include "movegen/movegen.h"
#include "movegen/picker.h"
#include "test_util.h"
#include "uci/movetext.h"

namespace {

Position Load(const char* fen) { return LoadOrFail(fen); }

int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// A move from its text, with the kind found from the board.
Move M(const Position& pos, const char* text) { return TextToMove(pos, text); }

// A stored move by squares and kind, whatever the board holds.
Move Stored(const char* text, int kind) { return EncodeMove(Sq(text), Sq(text + 2), kind); }

std::string Text(Move m) { return MoveText(m); }

std::vector<std::string> Texts(const std::vector<Move>& moves) {
    std::vector<std::string> out;
    for (Move m : moves)
        out.push_back(Text(m));
    return out;
}

std::vector<Move> Captures(const Position& pos) {
    Move list[MOVE_LIST_SIZE];
    return std::vector<Move>(list, GenCaptures(pos, list));
}

std::vector<Move> Quiets(const Position& pos) {
    Move list[MOVE_LIST_SIZE];
    return std::vector<Move>(list, GenQuiets(pos, list));
}

std::vector<Move> AllMoves(const Position& pos) {
    std::vector<Move> all = Captures(pos), quiets = Quiets(pos);
    all.insert(all.end(), quiets.begin(), quiets.end());
    return all;
}

bool Contains(const std::vector<Move>& moves, Move m) {
    return std::find(moves.begin(), moves.end(), m) != moves.end();
}

// Seeded random games from a few starting points (castling, en passant and
// promotions all come up); f sees every position on the way.
template <class F>
void ForEachRandomPosition(uint32_t seed, int games, int plies, F f) {
    static const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    };
    std::mt19937 rng(seed);
    for (int g = 0; g < games; g++) {
        Position pos = Load(starts[g % 4]);
        for (int ply = 0; ply < plies; ply++) {
            f(pos);
            if (::testing::Test::HasFatalFailure())
                return;
            std::vector<Move> legal = LegalMoves(pos);
            if (legal.empty())
                break;
            UndoInfo undo;
            MakeMove(pos, legal[rng() % legal.size()], undo);
        }
    }
}

// ---------------------------------------------------------------------------
// Generation order

TEST(GenerationOrder, StartPositionHasTwentyQuietsInOrder) {
    Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_TRUE(Captures(pos).empty());
    std::vector<std::string> expected = {
        "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4",
        "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3",
        "b1a3", "b1c3", "g1f3", "g1h3",
    };
    std::vector<Move> quiets = Quiets(pos);
    EXPECT_EQ(Texts(quiets), expected);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(MoveKindOf(quiets[i]), MOVE_DOUBLE) << i;
    for (int i = 8; i < 20; i++)
        EXPECT_EQ(MoveKindOf(quiets[i]), MOVE_NORMAL) << i;
}

TEST(GenerationOrder, BlackStartMovesRunAscendingBySquare) {
    Position pos = Load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
    std::vector<std::string> expected = {
        "a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5", "g7g5", "h7h5",
        "a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6",
        "b8a6", "b8c6", "g8f6", "g8h6",
    };
    EXPECT_EQ(Texts(Quiets(pos)), expected);
}

// Capturing promotions toward the a-file, toward the h-file, then the push,
// each queen first, before any other capture.
TEST(GenerationOrder, PromotionsComeFirstQueenToKnight) {
    Position pos = Load("n1r1k3/1P6/8/8/8/7b/8/4K1N1 w - -");
    std::vector<std::string> expected = {
        "b7a8q", "b7a8r", "b7a8b", "b7a8n", "b7c8q", "b7c8r", "b7c8b", "b7c8n",
        "b7b8q", "b7b8r", "b7b8b", "b7b8n", "g1h3",
    };
    std::vector<Move> captures = Captures(pos);
    EXPECT_EQ(Texts(captures), expected);
    EXPECT_EQ(captures[0], EncodeMove(Sq("b7"), Sq("a8"), MOVE_PROMO_Q));
    EXPECT_EQ(captures[11], EncodeMove(Sq("b7"), Sq("b8"), MOVE_PROMO_N));
    // The push of the seventh-rank pawn is never a quiet move.
    for (Move m : Quiets(pos))
        EXPECT_NE(MoveFrom(m), Sq("b7")) << Text(m);
}

TEST(GenerationOrder, BlackPromotionsMirrorWhiteOnes) {
    Position pos = Load("4k3/8/8/8/8/8/1p6/N1R1K3 b - -");
    std::vector<std::string> expected = {
        "b2a1q", "b2a1r", "b2a1b", "b2a1n", "b2c1q", "b2c1r", "b2c1b", "b2c1n",
        "b2b1q", "b2b1r", "b2b1b", "b2b1n",
    };
    EXPECT_EQ(Texts(Captures(pos)), expected);
}

// Pawn captures toward the a-file, then toward the h-file (each ascending by
// target), then en passant (the pawn east of the square first), then pieces.
TEST(GenerationOrder, EnPassantAfterPawnCapturesBeforePieces) {
    Position pos = Load("4k3/8/1p3n2/2PpP2p/6P1/2b5/4N3/7K w - d6");
    ASSERT_EQ(pos.ep_square, Sq("d6"));
    std::vector<std::string> expected = { "c5b6", "g4h5", "e5f6", "e5d6", "c5d6", "e2c3" };
    std::vector<Move> captures = Captures(pos);
    EXPECT_EQ(Texts(captures), expected);
    EXPECT_EQ(MoveKindOf(captures[3]), MOVE_EP);
    EXPECT_EQ(MoveKindOf(captures[4]), MOVE_EP);
}

TEST(GenerationOrder, BlackEnPassantEastPawnFirst) {
    // For black the pawn that captures toward the a-file stands east of the square.
    Position pos = Load("4k3/8/8/8/3pPp2/8/8/4K3 b - e3");
    ASSERT_EQ(pos.ep_square, Sq("e3"));
    EXPECT_EQ(Texts(Captures(pos)), (std::vector<std::string>{ "f4e3", "d4e3" }));
}

TEST(GenerationOrder, PiecesByTypeThenKingCaptures) {
    // Knights, bishops, rooks, queens, then the king; each piece's targets
    // ascending.
    Position pos = Load("4k3/3p4/8/8/8/n1n1bp2/5n2/RNBQK3 w - -");
    EXPECT_EQ(Texts(Captures(pos)), (std::vector<std::string>{ "b1a3", "b1c3", "c1a3", "c1e3",
                                                                "a1a3", "d1f3", "d1d7", "e1f2" }));
}

// Castling: the rights, empty squares between king and rook, and no attack
// on the king's square or the one it crosses; the landing square and b1/b8
// are left to the legality test.
struct CastleCase {
    const char* fen;
    Move move;
    bool written;
    const char* why;
};

const CastleCase kCastleCases[] = {
    { "4k3/8/8/8/8/8/8/4K2R w K -", CASTLE_E1G1, true, "free" },
    { "4k3/8/8/8/8/8/6r1/4K2R w K -", CASTLE_E1G1, true, "g1 attacked only" },
    { "4kr2/8/8/8/8/8/8/4K2R w K -", CASTLE_E1G1, false, "f1 attacked" },
    { "k7/4r3/8/8/8/8/8/4K2R w K -", CASTLE_E1G1, false, "king in check" },
    { "4k3/8/8/8/8/8/8/4KN1R w K -", CASTLE_E1G1, false, "f1 occupied" },
    { "4k3/8/8/8/8/8/8/4K1NR w K -", CASTLE_E1G1, false, "g1 occupied" },
    { "4k3/8/8/8/8/8/8/4K2R w - -", CASTLE_E1G1, false, "no right" },
    { "4k3/8/8/8/8/8/8/R3K3 w Q -", CASTLE_E1C1, true, "free" },
    { "1r2k3/8/8/8/8/8/8/R3K3 w Q -", CASTLE_E1C1, true, "b1 attacked" },
    { "2r1k3/8/8/8/8/8/8/R3K3 w Q -", CASTLE_E1C1, true, "c1 attacked" },
    { "3rk3/8/8/8/8/8/8/R3K3 w Q -", CASTLE_E1C1, false, "d1 attacked" },
    { "4k3/8/8/8/8/8/8/RN2K3 w Q -", CASTLE_E1C1, false, "b1 occupied" },
    { "4k3/8/8/8/8/3n4/8/R3K3 w Q -", CASTLE_E1C1, false, "knight checks e1" },
    { "4k3/8/8/8/8/8/8/R3K2R w K -", CASTLE_E1C1, false, "queen-side right gone" },
    { "4k2r/8/8/8/8/8/8/4K3 b k -", CASTLE_E8G8, true, "free" },
    { "4k2r/8/8/8/8/8/8/4KR2 b k -", CASTLE_E8G8, false, "f8 attacked" },
    { "4k2r/8/8/8/8/8/8/4K1R1 b k -", CASTLE_E8G8, true, "g8 attacked only" },
    { "4k2r/8/8/8/8/8/6P1/4K3 b k -", CASTLE_E8G8, true, "pawn far away" },
    { "4k2r/8/5P2/8/8/8/8/4K3 b k -", CASTLE_E8G8, true, "pawn on f6 attacks e7, g7 only" },
    { "4k2r/6P1/8/8/8/8/8/4K3 b k -", CASTLE_E8G8, false, "pawn on g7 attacks f8" },
    { "r3k3/8/8/8/8/8/8/4K3 b q -", CASTLE_E8C8, true, "free" },
    { "r3k3/8/8/8/8/8/8/1R2K3 b q -", CASTLE_E8C8, true, "b8 attacked" },
    { "r3k3/8/8/8/8/8/8/3RK3 b q -", CASTLE_E8C8, false, "d8 attacked" },
    { "rn2k3/8/8/8/8/8/8/4K3 b q -", CASTLE_E8C8, false, "b8 occupied" },
    { "r3k3/8/8/8/8/8/8/4K3 w q -", CASTLE_E8C8, false, "white to move" },
};

TEST(GenerationOrder, CastlingIsWrittenOnlyWhenAllowed) {
    for (const CastleCase& c : kCastleCases) {
        Position pos = Load(c.fen);
        std::vector<Move> quiets = Quiets(pos);
        EXPECT_EQ(Contains(quiets, c.move), c.written) << c.fen << " (" << c.why << ")";
        // The playability test of a stored castling move asks the same questions.
        EXPECT_EQ(IsPlayable(pos, c.move), c.written) << c.fen << " (" << c.why << ")";
        if (c.written)
            EXPECT_EQ(quiets[0], c.move) << "castling comes first: " << c.fen;
    }
}

TEST(GenerationOrder, KingSideCastlingBeforeQueenSide) {
    Position pos = Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    std::vector<Move> quiets = Quiets(pos);
    ASSERT_GE(quiets.size(), 2u);
    EXPECT_EQ(quiets[0], CASTLE_E1G1);
    EXPECT_EQ(quiets[1], CASTLE_E1C1);
}

TEST(GenerationOrder, EnemyKingCanBeCaptured) {
    // Only an illegal previous move leads here; the capture is written anyway.
    Position attacked = Load("4k3/3P4/8/8/8/8/8/4K3 b - -");
    attacked.side = WHITE;
    EXPECT_TRUE(Contains(Captures(attacked), M(attacked, "d7e8q")));
}

TEST(GenerationOrder, NothingToGenerateLeavesTheListAlone) {
    Position pos = Load("k7/8/8/8/6p1/5pPp/5PRP/6BK w - -");
    Move list[MOVE_LIST_SIZE];
    EXPECT_EQ(GenCaptures(pos, list), list);
    EXPECT_EQ(GenQuiets(pos, list), list);
}

// ---------------------------------------------------------------------------
// The two families over random games

// Values that some position could produce: the kind's geometry holds.
bool Producible(Move m) {
    if (m & ~0x7FFF)
        return false;
    int from = MoveFrom(m), to = MoveTo(m), kind = MoveKindOf(m);
    int fr = from >> 3, tr = to >> 3, df = (to & 7) - (from & 7);
    switch (kind) {
    case MOVE_NORMAL: return from != to;
    case MOVE_CASTLE:
        return m == CASTLE_E1G1 || m == CASTLE_E1C1 || m == CASTLE_E8G8 || m == CASTLE_E8C8;
    case MOVE_EP: return (df == 1 || df == -1) && ((fr == 4 && tr == 5) || (fr == 3 && tr == 2));
    case MOVE_DOUBLE: return df == 0 && ((fr == 1 && tr == 3) || (fr == 6 && tr == 4));
    default: return df >= -1 && df <= 1 && ((fr == 6 && tr == 7) || (fr == 1 && tr == 0));
    }
}

TEST(Families, EveryGeneratedMoveIsPlayableAndTheFamiliesAreDisjoint) {
    const Move SENTINEL = 0x7EADBEEF;
    int positions = 0;
    ForEachRandomPosition(11, 40, 300, [&](const Position& pos) {
        positions++;
        Move caps[MOVE_LIST_SIZE], quiets[MOVE_LIST_SIZE];
        std::fill(caps, caps + MOVE_LIST_SIZE, SENTINEL);
        std::fill(quiets, quiets + MOVE_LIST_SIZE, SENTINEL);
        Move* cap_end = GenCaptures(pos, caps);
        Move* quiet_end = GenQuiets(pos, quiets);
        // Nothing is written behind the last move.
        for (Move* m = cap_end; m < caps + MOVE_LIST_SIZE; m++)
            ASSERT_EQ(*m, SENTINEL);
        for (Move* m = quiet_end; m < quiets + MOVE_LIST_SIZE; m++)
            ASSERT_EQ(*m, SENTINEL);

        std::vector<Move> c(caps, cap_end), q(quiets, quiet_end);
        int them = pos.side ^ 1;
        for (Move m : c) {
            ASSERT_TRUE(IsPlayable(pos, m)) << Text(m);
            int to = MoveTo(m);
            bool enemy = pos.board[to] != EMPTY && (pos.board[to] & 1) == them;
            ASSERT_TRUE(enemy || IsPromotion(m) || MoveKindOf(m) == MOVE_EP) << Text(m);
            ASSERT_FALSE(Contains(q, m)) << Text(m);
            ASSERT_EQ(std::count(c.begin(), c.end(), m), 1) << Text(m);
        }
        for (Move m : q) {
            ASSERT_TRUE(IsPlayable(pos, m)) << Text(m);
            ASSERT_EQ(pos.board[MoveTo(m)], EMPTY) << Text(m);
            ASSERT_FALSE(IsPromotion(m)) << Text(m);
            ASSERT_NE(MoveKindOf(m), MOVE_EP) << Text(m);
            int to_rank = MoveTo(m) >> 3;
            if ((pos.board[MoveFrom(m)] >> 1) == PAWN)
                ASSERT_TRUE(to_rank != 0 && to_rank != 7) << Text(m);
            ASSERT_EQ(std::count(q.begin(), q.end(), m), 1) << Text(m);
        }
    });
    EXPECT_GT(positions, 5000);
}

// The legality perft of stored moves: for every 16-bit value, IsPlayable
// accepts it exactly when the generators write it, wherever the value is one
// that a generator could write in some position; values of no kind are never
// accepted.
void CheckEveryMoveValue(const Position& pos) {
    std::vector<bool> generated(65536, false);
    for (Move m : AllMoves(pos))
        generated[m] = true;
    for (int v = 0; v < 65536; v++) {
        bool playable = IsPlayable(pos, v);
        if (generated[v])
            ASSERT_TRUE(playable) << Text(v) << " kind " << MoveKindOf(v);
        else if (Producible(v))
            ASSERT_FALSE(playable) << Text(v) << " kind " << MoveKindOf(v);
        if (MoveKindOf(v) > MOVE_PROMO_Q)
            ASSERT_FALSE(playable) << v;
    }
}

// The search's two tests after a move, against IsAttacked of the king they
// name: every generated move of every position of long random games, so
// pins, discovered checks, checks by promotion, castling and en passant
// all come up, and of positions that only a FEN can set up.
TEST(Families, AfterMoveTestsAgreeWithIsAttacked) {
    int illegal = 0, checks = 0, discovered = 0;
    auto check_every_move = [&](const Position& start) {
        Position pos = start;
        int us = pos.side, them = us ^ 1;
        int in_check = InCheck(pos, us);
        Bitboard pin_lines = PinLines(pos, us);
        for (Move m : AllMoves(pos)) {
            UndoInfo undo;
            MakeMove(pos, m, undo);
            int attacked = IsAttacked(pos, pos.king_square[us], them);
            ASSERT_EQ(LeavesKingAttacked(pos, m, us, in_check, pin_lines), attacked) << Text(m);
            if (!attacked) {
                int check = IsAttacked(pos, pos.king_square[them], us);
                ASSERT_EQ(GivesCheck(pos, m, us), check) << Text(m);
                checks += check;
                int to = MoveTo(m), type = pos.board[to] >> 1;
                Bitboard reach = type == PAWN ? pawn_attacks[us][to]
                                              : PieceAttacks(type, to, Occupied(pos));
                discovered += check && !(reach & SquareBB(pos.king_square[them]));
            }
            illegal += attacked;
            UnmakeMove(pos, m, undo);
        }
    };
    ForEachRandomPosition(31, 40, 300, check_every_move);
    // exd6 en passant opens the a2-g8 diagonal to the white king through
    // d5, a square off every line of the capturing pawn; in the second, it
    // discovers the rook on h5 against the black king.
    for (const char* fen : { "7k/5b2/8/3pP3/8/8/K7/8 w - d6", "8/8/8/2kpP2R/8/8/8/4K3 w - d6" }) {
        check_every_move(Load(fen));
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(illegal, 1000);
    EXPECT_GT(checks, 1000);
    EXPECT_GT(discovered, 50);
}

TEST(Families, IsPlayableAgreesWithTheGeneratorsForEveryMoveValue) {
    const char* const fixed[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "4k3/1p6/8/2pP4/8/8/8/4K3 w - c6",
        "4k3/8/8/8/3pPp2/8/8/4K3 b - e3",
        "n1r1k3/1P6/8/8/8/8/8/1n2K1N1 w - -",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -",
    };
    for (const char* fen : fixed) {
        Position pos = Load(fen);
        CheckEveryMoveValue(pos);
        ASSERT_FALSE(HasFatalFailure()) << fen;
    }
    int n = 0;
    ForEachRandomPosition(23, 12, 240, [&](const Position& pos) {
        if (n++ % 9 == 0)
            CheckEveryMoveValue(pos);
    });
}

// ---------------------------------------------------------------------------
// Exchange evaluation

struct ExchangeCase {
    const char* fen;
    const char* move;
    int exchange;
    bool bad;
};

const ExchangeCase kExchangeCases[] = {
    // Pawn takes an undefended pawn.
    { "4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4d5", 100, false },
    // Queen takes a pawn that a pawn defends.
    { "4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1d5", -900, true },
    // Rook takes a knight that a pawn defends.
    { "4k3/8/2p5/3n4/8/8/8/3RK3 w - -", "d1d5", -175, true },
    // Bishop takes knight: equal values are never bad.
    { "4k3/8/2p5/3n4/8/8/6B1/4K3 w - -", "g2d5", 0, false },
    // The rook on d1 behind d2 is revealed: gains 100, 400, 100.
    { "3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", 100, false },
    // The king may not recapture on a square the rook behind still attacks.
    { "8/8/4k3/3p4/3Q4/8/8/3RK3 w - -", "d4d5", 100, false },
    { "8/8/4k3/3p4/3Q4/8/8/4K3 w - -", "d4d5", -900, true },
    { "3rk3/8/8/3q4/3P4/4K3/8/8 b - -", "d5d4", 100, false },
    { "4k3/8/8/3q4/3P4/4K3/8/8 b - -", "d5d4", -900, true },
    // Sliders behind a recapturer join in once it has gone: the black rook
    // on d8 behind d7, and the bishop on g8 behind the pawn on f7.
    { "3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", -400, true },
    { "k5b1/5p2/4p3/2N5/8/8/8/4R2K w - -", "c5e6", -225, true },
    // Least valuable attacker first: N takes, N takes, and white stops.
    { "3rk3/8/5n2/3p4/8/2N5/8/3RK3 w - -", "c3d5", -225, true },
    // A promotion is a pawn move: lost to the rook on a8, or safe.
    { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", -100, true },
    { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8n", -100, true },
    { "4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", 0, false },
    // A capturing promotion is valued as a pawn capture.
    { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8q", 500, false },
    // A king capture into an attack is not possible; never bad by value.
    { "4k3/8/8/8/2p5/3p4/4K3/8 w - -", "e2d3", -32767, false },
};

TEST(Exchange, ScoresAndBadCaptures) {
    for (const ExchangeCase& c : kExchangeCases) {
        Position pos = Load(c.fen);
        Move m = M(pos, c.move);
        EXPECT_TRUE(Contains(Captures(pos), m)) << c.fen << " " << c.move;
        EXPECT_EQ(ExchangeScore(pos, MoveFrom(m), MoveTo(m)), c.exchange) << c.fen << " " << c.move;
        EXPECT_EQ(IsBadCapture(pos, m), c.bad) << c.fen << " " << c.move;
    }
}

TEST(Exchange, EnPassantIsNeverBad) {
    // The pawn on b7 defends c6, and the square of the captured pawn is empty.
    Position pos = Load("4k3/1p6/8/2pP4/8/8/8/4K3 w - c6");
    Move ep = EncodeMove(Sq("d5"), Sq("c6"), MOVE_EP);
    ASSERT_TRUE(Contains(Captures(pos), ep));
    EXPECT_FALSE(IsBadCapture(pos, ep));
}

TEST(Exchange, ReadsThePositionOnly) {
    Position pos = Load("3rk3/8/5n2/3p4/8/2N5/8/3RK3 w - -");
    Position before = pos;
    ExchangeScore(pos, Sq("c3"), Sq("d5"));
    IsBadCapture(pos, M(pos, "c3d5"));
    EXPECT_EQ(0, memcmp(&before, &pos, sizeof pos));
}

TEST(Exchange, AttackersToSeesBothColoursThroughTheGivenOccupancy) {
    Position pos = Load("3rk3/8/5n2/3p4/8/2N5/8/3RK3 w - -");
    Bitboard occ = Occupied(pos);
    Bitboard expected = SquareBB(Sq("c3")) | SquareBB(Sq("f6")) | SquareBB(Sq("d8"));
    // The rook on d1 is behind nothing: it reaches d5 over empty squares.
    expected |= SquareBB(Sq("d1"));
    EXPECT_EQ(AttackersTo(pos, Sq("d5"), occ), expected);
    // Removing the rook from occ drops it from the answer.
    EXPECT_EQ(AttackersTo(pos, Sq("d5"), occ & ~SquareBB(Sq("d1"))),
              expected & ~SquareBB(Sq("d1")));
}

// ---------------------------------------------------------------------------
// Playability of stored moves

struct PlayableCase {
    const char* fen;
    const char* squares;
    int kind;
    bool playable;
};

const PlayableCase kPlayableCases[] = {
    // A stored move is judged by its squares and kind only.
    { "4k3/8/8/8/8/8/8/4K1N1 w - -", "g1f3", MOVE_NORMAL, true },
    { "4k3/8/8/8/8/8/8/4K1B1 w - -", "g1f3", MOVE_NORMAL, false },
    { "4k3/8/8/8/8/8/8/4K1Q1 w - -", "g1f2", MOVE_NORMAL, true },
    { "4k3/8/8/8/8/8/5P2/4K1Q1 w - -", "g1f2", MOVE_NORMAL, false },
    { "4k3/8/8/8/8/8/8/4K1Q1 w - -", "g1g7", MOVE_PROMO_Q, false },
    { "4k3/8/8/8/8/8/6P1/4K1Q1 w - -", "g1g7", MOVE_NORMAL, false },
    // Castling
    { "4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", MOVE_CASTLE, true },
    { "4k3/8/8/8/8/8/8/4KB1R w K -", "e1g1", MOVE_CASTLE, false },
    { "4kr2/8/8/8/8/8/8/4K2R w K -", "e1g1", MOVE_CASTLE, false },
    { "4k3/8/8/8/8/8/8/4K2R w - -", "e1g1", MOVE_CASTLE, false },
    { "4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", MOVE_NORMAL, false },
    // Double steps
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", MOVE_DOUBLE, true },
    { "rnbqkbnr/pppppppp/8/8/8/4N3/PPPPPPPP/R1BQKBNR w KQkq -", "e2e4", MOVE_DOUBLE, false },
    { "rnbqkb1r/pppppppp/8/8/4n3/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", MOVE_DOUBLE, false },
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e7e5", MOVE_DOUBLE, false },
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", MOVE_NORMAL, false },
    // Pawn captures and pushes
    { "4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4d5", MOVE_NORMAL, true },
    { "4k3/8/8/8/4P3/8/8/4K3 w - -", "e4d5", MOVE_NORMAL, false },
    { "4k3/8/8/3P4/4P3/8/8/4K3 w - -", "e4d5", MOVE_NORMAL, false },
    { "4k3/8/8/4p3/4P3/8/8/4K3 w - -", "e4e5", MOVE_NORMAL, false },
    { "4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8", MOVE_NORMAL, false },
    { "4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8", MOVE_PROMO_Q, true },
    { "4k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8", MOVE_PROMO_N, true },
    { "4k3/8/8/8/8/8/1p6/4K3 b - -", "b2b1", MOVE_PROMO_R, true },
    { "4k3/8/8/8/8/8/1p6/4K3 b - -", "b2b1", MOVE_NORMAL, false },
    // En passant needs the en-passant square
    { "4k3/8/8/2pP4/8/8/8/4K3 w - c6", "d5c6", MOVE_EP, true },
    { "4k3/8/8/2pP4/8/8/8/4K3 w - -", "d5c6", MOVE_EP, false },
    { "4k3/8/8/2pP4/8/8/8/4K3 w - c6", "d5c6", MOVE_NORMAL, false },
};

TEST(Playable, StoredMovesAgainstTheCurrentBoard) {
    for (const PlayableCase& c : kPlayableCases) {
        Position pos = Load(c.fen);
        Move m = Stored(c.squares, c.kind);
        EXPECT_EQ(IsPlayable(pos, m), c.playable) << c.fen << " " << c.squares << " kind " << c.kind;
    }
}

TEST(Playable, NoMoveIsNeverPlayable) {
    for (const char* fen : { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                             "4k3/8/8/8/8/8/8/R3K3 w Q -", "4k3/8/8/8/8/8/8/4K3 w - -",
                             "4k3/8/8/8/8/8/7K/r7 b - -" }) {
        Position pos = Load(fen);
        EXPECT_FALSE(IsPlayable(pos, 0)) << fen;
    }
}

// ---------------------------------------------------------------------------
// The picker

struct Picked {
    Move move;
    int stage;
};

std::vector<Picked> PickAll(const Position& pos, Move hash_move, int ply) {
    MovePicker picker;
    PickerInit(picker, hash_move);
    std::vector<Picked> out;
    for (Move m; (m = PickNext(pos, picker, ply)) != 0;) {
        out.push_back({ m, picker.stage });
        if (out.size() > 600)
            break;
    }
    // Once done, it stays done.
    EXPECT_EQ(PickNext(pos, picker, ply), 0);
    EXPECT_EQ(PickNext(pos, picker, ply), 0);
    return out;
}

std::vector<std::string> PickedTexts(const std::vector<Picked>& picked) {
    std::vector<std::string> out;
    for (const Picked& p : picked)
        out.push_back(Text(p.move));
    return out;
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTables();
        ClearKillersHistory();
    }
    void TearDown() override { ClearKillersHistory(); }
};

TEST_F(PickerTest, NodeWithoutMovesReturnsZeroAlways) {
    Position pos = Load("k7/8/8/8/6p1/5pPp/5PRP/6BK w - -");
    ASSERT_TRUE(AllMoves(pos).empty());
    killers[0][0] = M(pos, "h1h2");
    EXPECT_TRUE(PickAll(pos, Stored("g2g1", MOVE_NORMAL), 0).empty());
}

TEST_F(PickerTest, MostValuableVictimThenLeastValuableAttacker) {
    Position pos = Load("k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -");
    std::vector<Picked> picked = PickAll(pos, 0, 0);
    ASSERT_GE(picked.size(), 5u);
    std::vector<std::string> texts = PickedTexts(picked);
    std::vector<std::string> first(texts.begin(), texts.begin() + 5);
    // P x Q (29), N x Q (28), Q x Q (25), K x Q (24), P x R (23)
    EXPECT_EQ(first, (std::vector<std::string>{ "e4d5", "c3d5", "d1d5", "c6d5", "g4h5" }));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(picked[i].stage, STAGE_CAPTURES) << i;
    for (size_t i = 5; i < picked.size(); i++)
        EXPECT_EQ(picked[i].stage, STAGE_QUIETS) << Text(picked[i].move);
}

TEST_F(PickerTest, CaptureScores) {
    struct Case {
        const char* fen;
        const char* move;
        int score;
    };
    const Case cases[] = {
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "e4d5", 29 },
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "c3d5", 28 },
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "d1d5", 25 },
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "c6d5", 24 },
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "g4h5", 23 },
        { "4k3/8/8/2pP3p/5NP1/8/8/4K3 w - c6", "d5c6", 5 },
        { "4k3/8/8/2pP3p/5NP1/8/8/4K3 w - c6", "f4h5", 4 },
        { "4k3/8/8/8/8/8/3p4/4K3 w - -", "e1d2", 0 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8n", 23 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8q", -1 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8r", -2 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8b", -3 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8n", -4 },
    };
    for (const Case& c : cases) {
        Position pos = Load(c.fen);
        Move m = M(pos, c.move);
        int score = 12345;
        ScoreCaptures(pos, &m, &m + 1, &score);
        EXPECT_EQ(score, c.score) << c.fen << " " << c.move;
    }
}

TEST_F(PickerTest, EqualScoresKeepGenerationOrder) {
    // d4c5 is a capture toward the a-file and is written before b4c5.
    Position pos = Load("4k3/8/8/2p5/1P1P4/8/8/4K3 w - -");
    std::vector<std::string> texts = PickedTexts(PickAll(pos, 0, 0));
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "d4c5");
    EXPECT_EQ(texts[1], "b4c5");

    // En passant ranks with pawn takes pawn, after the ordinary pawn
    // capture, before knight takes pawn.
    Position ep = Load("4k3/8/8/2pP3p/5NP1/8/8/4K3 w - c6");
    texts = PickedTexts(PickAll(ep, 0, 0));
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
              (std::vector<std::string>{ "g4h5", "d5c6", "f4h5" }));
}

TEST_F(PickerTest, PromotionsAfterCapturesQueenFirst) {
    // King takes pawn scores 0; the promotions score -1 to -4.
    Position pos = Load("4k3/1P6/8/8/8/8/3p4/4K3 w - -");
    std::vector<Picked> picked = PickAll(pos, 0, 0);
    std::vector<std::string> texts = PickedTexts(picked);
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5),
              (std::vector<std::string>{ "e1d2", "b7b8q", "b7b8r", "b7b8b", "b7b8n" }));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(picked[i].stage, STAGE_CAPTURES);
}

TEST_F(PickerTest, LosingPromotionsComeLastInOrder) {
    // b8 is covered by the rook on a8: the four pushes lose the pawn, while
    // the captures of the rook are good.
    Position pos = Load("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    std::vector<Picked> picked = PickAll(pos, 0, 0);
    std::vector<std::string> texts = PickedTexts(picked);
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
              (std::vector<std::string>{ "b7a8q", "b7a8r", "b7a8b", "b7a8n" }));
    EXPECT_EQ(std::vector<std::string>(texts.end() - 4, texts.end()),
              (std::vector<std::string>{ "b7b8q", "b7b8r", "b7b8b", "b7b8n" }));
    for (auto p = picked.end() - 4; p != picked.end(); ++p)
        EXPECT_EQ(p->stage, STAGE_BAD_CAPTURES);
    for (auto p = picked.begin() + 4; p != picked.end() - 4; ++p)
        EXPECT_EQ(p->stage, STAGE_QUIETS) << Text(p->move);
}

TEST_F(PickerTest, BadCaptureAfterEveryQuietMove) {
    Position pos = Load("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
    std::vector<Picked> picked = PickAll(pos, 0, 0);
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(Text(picked.back().move), "d1d5");
    EXPECT_EQ(picked.back().stage, STAGE_BAD_CAPTURES);
    EXPECT_EQ(picked.size(), AllMoves(pos).size());
    for (size_t i = 0; i + 1 < picked.size(); i++)
        EXPECT_EQ(picked[i].stage, STAGE_QUIETS) << Text(picked[i].move);
}

TEST_F(PickerTest, HashMoveFirstAndNeverTwice) {
    struct Case {
        const char* fen;
        const char* hash;
    };
    const Case cases[] = {
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "c6d5" },   // a good capture
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "g4h5" },   // the last good capture
        { "k7/8/2K5/3q3r/4P1P1/2N5/8/3Q4 w - -", "d1a4" },   // a quiet move
        { "4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1d5" },         // a bad capture
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8r" },          // a losing promotion
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "h2h3" },
    };
    for (const Case& c : cases) {
        Position pos = Load(c.fen);
        Move hash = M(pos, c.hash);
        std::vector<Picked> picked = PickAll(pos, hash, 0);
        ASSERT_FALSE(picked.empty()) << c.fen;
        EXPECT_EQ(picked[0].move, hash) << c.fen << " " << c.hash;
        EXPECT_EQ(picked[0].stage, STAGE_GEN_CAPTURES) << c.fen << " " << c.hash;
        EXPECT_EQ(picked.size(), AllMoves(pos).size()) << c.fen << " " << c.hash;
        int times = 0;
        for (const Picked& p : picked)
            times += p.move == hash;
        EXPECT_EQ(times, 1) << c.fen << " " << c.hash;
    }
}

TEST_F(PickerTest, AGivenListInItsOrderAndNothingElse) {
    // No killer, no generated move, never the quiet stage (which would
    // let the search reduce a move).
    Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    killers[0][0] = M(pos, "d2d4");
    killers[0][1] = M(pos, "e2e4");
    Move list[] = { M(pos, "h2h3"), M(pos, "g1f3"), M(pos, "a2a4") };
    for (int count : { 0, 1, 3 }) {
        MovePicker picker;
        PickerInitList(picker, list, count);
        std::vector<Move> picked;
        for (Move m; (m = PickNext(pos, picker, 0)) != 0 && picked.size() < 10;) {
            picked.push_back(m);
            EXPECT_NE(picker.stage, STAGE_QUIETS);
        }
        EXPECT_EQ(picked, std::vector<Move>(list, list + count));
        EXPECT_EQ(PickNext(pos, picker, 0), 0);
    }
}

TEST_F(PickerTest, UnplayableHashMoveIsNeverHandedOut) {
    Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (Move hash : { Stored("e4e5", MOVE_NORMAL), Stored("e7e5", MOVE_DOUBLE),
                       Stored("e1g1", MOVE_CASTLE), Stored("b1d2", MOVE_NORMAL) }) {
        std::vector<Picked> picked = PickAll(pos, hash, 0);
        EXPECT_EQ(picked.size(), 20u) << Text(hash);
        for (const Picked& p : picked)
            EXPECT_NE(p.move, hash);
    }
}

TEST_F(PickerTest, KillersAfterGoodCapturesBeforeQuiets) {
    Position pos = Load("4k3/8/8/3p4/4P3/8/8/4K1N1 w - -");
    const int ply = 7;
    killers[ply][0] = M(pos, "g1f3");
    killers[ply][1] = M(pos, "e1d2");
    killers[ply + 1][0] = M(pos, "g1h3");  // another ply's killer plays no part
    std::vector<Picked> picked = PickAll(pos, 0, ply);
    ASSERT_GE(picked.size(), 3u);
    EXPECT_EQ(Text(picked[0].move), "e4d5");
    EXPECT_EQ(picked[0].stage, STAGE_CAPTURES);
    EXPECT_EQ(Text(picked[1].move), "g1f3");
    EXPECT_EQ(picked[1].stage, STAGE_KILLER2);
    EXPECT_EQ(Text(picked[2].move), "e1d2");
    EXPECT_EQ(picked[2].stage, STAGE_GEN_QUIETS);
    EXPECT_EQ(picked.size(), AllMoves(pos).size());
    for (size_t i = 3; i < picked.size(); i++) {
        EXPECT_EQ(picked[i].stage, STAGE_QUIETS);
        EXPECT_NE(Text(picked[i].move), "g1f3");
        EXPECT_NE(Text(picked[i].move), "e1d2");
    }
}

TEST_F(PickerTest, KillerRules) {
    // A killer whose to-square now holds a piece is not tried as a killer;
    // being a capture here, it comes with the captures (a bad one, last).
    {
        Position pos = Load("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
        killers[0][0] = Stored("d1d5", MOVE_NORMAL);
        std::vector<Picked> picked = PickAll(pos, 0, 0);
        ASSERT_FALSE(picked.empty());
        EXPECT_EQ(Text(picked.back().move), "d1d5");
        EXPECT_EQ(picked.back().stage, STAGE_BAD_CAPTURES);
        EXPECT_EQ(picked.size(), AllMoves(pos).size());
        ClearKillersHistory();
    }
    // An unplayable first killer is passed over; the second is then the
    // first move and leaves the picker ready to generate the quiets.
    {
        Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        killers[3][0] = Stored("e3e4", MOVE_NORMAL);
        killers[3][1] = M(pos, "b1c3");
        std::vector<Picked> picked = PickAll(pos, 0, 3);
        ASSERT_EQ(picked.size(), 20u);
        EXPECT_EQ(Text(picked[0].move), "b1c3");
        EXPECT_EQ(picked[0].stage, STAGE_GEN_QUIETS);
        ClearKillersHistory();
    }
    // A killer that is also the hash move is handed out once, as the hash move.
    {
        Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        killers[0][0] = M(pos, "g1f3");
        killers[0][1] = M(pos, "d2d4");
        std::vector<Picked> picked = PickAll(pos, M(pos, "g1f3"), 0);
        ASSERT_EQ(picked.size(), 20u);
        EXPECT_EQ(Text(picked[0].move), "g1f3");
        EXPECT_EQ(picked[0].stage, STAGE_GEN_CAPTURES);
        EXPECT_EQ(Text(picked[1].move), "d2d4");
        EXPECT_EQ(picked[1].stage, STAGE_GEN_QUIETS);
        EXPECT_EQ(PickedTexts(picked)[2], "a2a4");
    }
}

TEST_F(PickerTest, QuietsByHistoryTiesInGenerationOrder) {
    Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    std::vector<std::string> gen_order = Texts(Quiets(pos));
    EXPECT_EQ(PickedTexts(PickAll(pos, 0, 0)), gen_order);

    history[KNIGHT * 2 + WHITE][Sq("f3")] = 5;
    history[PAWN * 2 + WHITE][Sq("e4")] = 5;
    history[PAWN * 2 + WHITE][Sq("d4")] = 3;
    history[PAWN * 2 + BLACK][Sq("h3")] = 9;  // a black pawn's entry does not count
    std::vector<std::string> expected = { "e2e4", "g1f3", "d2d4" };
    for (const std::string& t : gen_order)
        if (t != "e2e4" && t != "g1f3" && t != "d2d4")
            expected.push_back(t);
    EXPECT_EQ(PickedTexts(PickAll(pos, 0, 0)), expected);
}

// The picker against a model of its order: table move, good captures by
// score (stable), killers, quiet moves by history (stable), bad captures.
int CaptureScore(const Position& pos, Move m) {
    int victim = pos.board[MoveTo(m)];
    if (victim != EMPTY)
        return 6 * (victim >> 1) - (pos.board[MoveFrom(m)] >> 1) + 5;
    if (IsPromotion(m))
        return MoveKindOf(m) - 8;
    return 5;
}

std::vector<Move> ExpectedOrder(const Position& pos, Move hash, int ply) {
    std::vector<Move> order;
    if (hash != 0 && IsPlayable(pos, hash))
        order.push_back(hash);
    std::vector<Move> caps = Captures(pos), bad;
    std::stable_sort(caps.begin(), caps.end(), [&](Move a, Move b) {
        return CaptureScore(pos, a) > CaptureScore(pos, b);
    });
    for (Move m : caps) {
        if (m == hash)
            continue;
        if (IsBadCapture(pos, m))
            bad.push_back(m);
        else
            order.push_back(m);
    }
    for (int slot = 0; slot < 2; slot++) {
        Move k = killers[ply][slot];
        if (k != 0 && k != hash && pos.board[MoveTo(k)] == EMPTY && IsPlayable(pos, k))
            order.push_back(k);
    }
    std::vector<Move> quiets = Quiets(pos);
    std::stable_sort(quiets.begin(), quiets.end(), [&](Move a, Move b) {
        return history[pos.board[MoveFrom(a)]][MoveTo(a)] > history[pos.board[MoveFrom(b)]][MoveTo(b)];
    });
    for (Move m : quiets)
        if (m != hash && m != killers[ply][0] && m != killers[ply][1])
            order.push_back(m);
    order.insert(order.end(), bad.begin(), bad.end());
    return order;
}

TEST_F(PickerTest, EveryMoveOnceInStagedOrderOverRandomGames) {
    std::mt19937 rng(5);
    std::vector<Move> seen_quiets;  // killer candidates from earlier positions
    int positions = 0;
    ForEachRandomPosition(7, 24, 200, [&](const Position& pos) {
        positions++;
        std::vector<Move> all = AllMoves(pos);
        int ply = (int)(rng() % 64);
        // Killers from this position or from earlier ones, history at random.
        for (int slot = 0; slot < 2; slot++) {
            uint32_t r = rng() % 4;
            if (r == 0 || seen_quiets.empty())
                killers[ply][slot] = 0;
            else if (r == 1 && !Quiets(pos).empty())
                killers[ply][slot] = Quiets(pos)[rng() % Quiets(pos).size()];
            else
                killers[ply][slot] = seen_quiets[rng() % seen_quiets.size()];
        }
        if (killers[ply][0] == killers[ply][1])
            killers[ply][1] = 0;
        for (int i = 0; i < 12; i++)
            for (int j = 0; j < 64; j++)
                history[i][j] = (rng() % 3 == 0) ? (int)(rng() % 4) : 0;

        Move hash = 0;
        uint32_t r = rng() % 4;
        if (r == 1 && !all.empty())
            hash = all[rng() % all.size()];
        else if (r == 2 && !seen_quiets.empty())
            hash = seen_quiets[rng() % seen_quiets.size()];
        else if (r == 3)
            hash = (Move)(rng() & 0xFFFF);
        if (hash != 0 && !Producible(hash))
            hash = 0;

        std::vector<Move> expected = ExpectedOrder(pos, hash, ply);
        std::vector<Picked> picked = PickAll(pos, hash, ply);
        std::vector<Move> got;
        for (const Picked& p : picked)
            got.push_back(p.move);
        ASSERT_EQ(Texts(got), Texts(expected));

        // Every generated move exactly once, the hash move counted in.
        std::vector<Move> sorted_got = got, sorted_all = all;
        std::sort(sorted_got.begin(), sorted_got.end());
        std::sort(sorted_all.begin(), sorted_all.end());
        ASSERT_EQ(sorted_got, sorted_all);

        // The stage tells exactly which moves came from the quiet list.
        std::vector<Move> quiets = Quiets(pos);
        for (const Picked& p : picked) {
            bool from_quiet_list = Contains(quiets, p.move) && p.move != hash
                                   && p.move != killers[ply][0] && p.move != killers[ply][1];
            ASSERT_EQ(p.stage == STAGE_QUIETS, from_quiet_list) << Text(p.move);
        }
        for (Move m : quiets)
            seen_quiets.push_back(m);
        if (seen_quiets.size() > 400)
            seen_quiets.erase(seen_quiets.begin(), seen_quiets.begin() + 200);
    });
    EXPECT_GT(positions, 3000);
}

// ---------------------------------------------------------------------------
// Killers and history

TEST_F(PickerTest, UpdateIgnoresCapturesPromotionsAndEnPassant) {
    Position pos = Load("4k3/1P6/8/2pP4/8/2p5/8/4K1N1 w - c6");
    for (const char* text : { "b7b8q", "b7b8n", "d5c6" }) {
        UpdateKillersHistory(pos, M(pos, text), 5, 2);
        EXPECT_EQ(killers[2][0], 0) << text;
    }
    Position cap = Load("4k3/8/8/8/8/5p2/8/4K1N1 w - -");
    UpdateKillersHistory(cap, M(cap, "g1f3"), 5, 2);
    EXPECT_EQ(killers[2][0], 0);
    for (int i = 0; i < 12; i++)
        for (int j = 0; j < 64; j++)
            ASSERT_EQ(history[i][j], 0);
}

TEST_F(PickerTest, UpdateRewardsQuietMovesAndShiftsKillers) {
    Position pos = Load("r3k2r/8/8/8/8/8/4P3/R3K1NR w KQkq -");
    Move a = M(pos, "g1f3"), b = M(pos, "e2e4");
    UpdateKillersHistory(pos, a, 4, 9);
    UpdateKillersHistory(pos, a, 3, 9);
    EXPECT_EQ(history[KNIGHT * 2 + WHITE][Sq("f3")], 7);
    EXPECT_EQ(killers[9][0], a);
    EXPECT_EQ(killers[9][1], 0);
    UpdateKillersHistory(pos, b, 2, 9);
    EXPECT_EQ(killers[9][0], b);
    EXPECT_EQ(killers[9][1], a);
    EXPECT_EQ(history[PAWN * 2 + WHITE][Sq("e4")], 2);
    // Castling counts as a quiet move; the king's entry gets the reward.
    UpdateKillersHistory(pos, CASTLE_E1C1, 6, 9);
    EXPECT_EQ(history[KING * 2 + WHITE][Sq("c1")], 6);
    EXPECT_EQ(killers[9][0], CASTLE_E1C1);
    EXPECT_EQ(killers[9][1], b);
    // Other plies are untouched.
    EXPECT_EQ(killers[8][0], 0);
    EXPECT_EQ(killers[10][0], 0);

    ClearKillersHistory();
    EXPECT_EQ(killers[9][0], 0);
    EXPECT_EQ(killers[9][1], 0);
    EXPECT_EQ(history[KNIGHT * 2 + WHITE][Sq("f3")], 0);
}

TEST_F(PickerTest, HistorySaturatesInsteadOfOverflowing) {
    Position pos = Load("4k3/8/8/8/8/8/8/4K1N1 w - -");
    Move m = M(pos, "g1f3");
    int& h = history[KNIGHT * 2 + WHITE][Sq("f3")];
    h = INT_MAX - 10;
    UpdateKillersHistory(pos, m, 10, 0);
    EXPECT_EQ(h, INT_MAX);
    UpdateKillersHistory(pos, m, 60, 0);
    EXPECT_EQ(h, INT_MAX);
    h = INT_MAX - 11;
    UpdateKillersHistory(pos, m, 10, 0);
    EXPECT_EQ(h, INT_MAX - 1);
}

}  // namespace
