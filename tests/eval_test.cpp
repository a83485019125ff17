// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation: worked values of small positions, the mobility window,
// passed pawns, the king term, and colour symmetry over random games.
#include <gtest/gtest.h>

#include <string.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "test_util.h"

namespace {

Position Load(const std::string& fen) { return LoadOrFail(fen.c_str()); }

struct EvalCase {
    const char* fen;
    int score;
    const char* what;
};

// Values worked out by hand from the terms: material, piece-square points
// (t = 0 2 4 5 5 4 2 0, c = t[file] + t[rank]: pawn 2c, knight 4c, bishop 2c,
// rook t[file], queen c, king 6c), mobility inside the window, passed pawns
// and the king term.
const EvalCase kEvalCases[] = {
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, "start, white" },
    { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0, "start, black" },
    { "4k3/8/8/8/4K3/8/8/8 w - -", 30, "kings only: e4 60 against e8 30" },
    // 100 + pawn 20 + kings 30 - 30 + passed 60
    { "4k3/8/8/4P3/8/8/8/4K3 w - -", 180, "passed pawn on e5" },
    { "4k3/5p2/8/4P3/8/8/8/4K3 w - -", 8, "f7 stops the e5 pawn and is stopped by it" },
    // -100 - pawn 14 - king 30 - passed 80, seen from black
    { "4k3/8/8/8/8/8/4p3/K7 w - -", -224, "black passed pawn on e2, white to move" },
    { "4k3/8/8/8/8/8/4p3/K7 b - -", 224, "black passed pawn on e2, black to move" },
    { "P3k3/8/8/8/8/8/8/4K3 w - -", 100, "a pawn on the eighth rank gets nothing" },
    { "4k3/8/8/8/8/8/8/4K2p w - -", -100, "a pawn on the first rank gets nothing" },
    // Rook against knight, 175 apart: mobility 22 counts.
    { "4k1n1/8/8/8/8/8/8/R3K3 w - -", 189, "mobility inside the window" },
    // 2000 of black material with a queen: the white king's 60 becomes -60.
    { "1r2k2r/q7/8/8/4K3/8/8/8 w - -", -2094, "king term against a queen" },
    { "4k2r/q6p/8/8/4K3/8/8/8 w - -", -1606, "king term off at exactly 1600" },
    { "4k2r/q5pp/8/8/4K3/8/8/8 w - -", -1864, "king term on at 1700" },
    { "rn2k2r/r7/8/8/4K3/8/8/8 w - -", -1803, "no king term without a queen" },
};

TEST(StaticEval, WorkedValues) {
    for (const EvalCase& c : kEvalCases) {
        Position pos = Load(c.fen);
        EXPECT_EQ(StaticEval(pos), c.score) << c.fen << " (" << c.what << ")";
    }
}

TEST(StaticEval, StartPositionTerms) {
    Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (int c = WHITE; c <= BLACK; c++) {
        EXPECT_EQ(Mobility(pos, c), 29) << c;
        EXPECT_EQ(PassedPawns(pos, c), 0) << c;
        EXPECT_EQ(KingSafety(pos, c), -60) << c;
    }
}

TEST(StaticEval, MobilityCountsOnlyInsideTheMaterialWindow) {
    // The white king on d2 instead of e2 frees one square of the bishop's
    // diagonal (four points); both king squares carry the same table value.
    struct Pair {
        const char* blocked;
        const char* freed;
        int difference;
    };
    const Pair pairs[] = {
        // Two pawns and a bishop against a bishop: 200 apart, no mobility.
        { "4k2b/8/8/8/8/5B2/PP2K3/8 w - -", "4k2b/8/8/8/8/5B2/PP1K4/8 w - -", 0 },
        // One pawn fewer: 100 apart, mobility counts.
        { "4k2b/8/8/8/8/5B2/P3K3/8 w - -", "4k2b/8/8/8/8/5B2/P2K4/8 w - -", 4 },
    };
    for (const Pair& p : pairs) {
        Position blocked = Load(p.blocked), freed = Load(p.freed);
        EXPECT_EQ(Mobility(freed, WHITE) - Mobility(blocked, WHITE), 4) << p.freed;
        EXPECT_EQ(StaticEval(freed) - StaticEval(blocked), p.difference) << p.freed;
    }
    EXPECT_EQ(StaticEval(Load("4k2b/8/8/8/8/5B2/PP2K3/8 w - -")), 300);
    EXPECT_EQ(StaticEval(Load("4k2b/8/8/8/8/5B2/P3K3/8 w - -")), 174);
}

TEST(StaticEval, MobilityCountsOwnBlockersAndStopsAtTheFirstPiece) {
    // Rook a1: a2 (own pawn) and b1 .. d1 (own king on d1 counted).
    Position pos = Load("4k3/8/8/8/8/8/P7/R2K4 w - -");
    EXPECT_EQ(Mobility(pos, WHITE), 2 * 4);
    // Queen on d4 of an empty board: 27 squares, one point each.
    Position queen = Load("k7/8/8/8/3Q4/8/8/7K w - -");
    EXPECT_EQ(Mobility(queen, WHITE), 27);
}

TEST(StaticEval, PassedPawnBonusByRank) {
    struct Case {
        const char* fen;
        int color;
        int bonus;
    };
    const Case cases[] = {
        { "4k3/8/8/4P3/8/8/8/4K3 w - -", WHITE, 60 },
        { "4k3/5p2/8/4P3/8/8/8/4K3 w - -", WHITE, 0 },
        { "4k3/3p4/8/4P3/8/8/8/4K3 w - -", WHITE, 0 },
        { "4k3/4p3/8/4P3/8/8/8/4K3 w - -", WHITE, 0 },
        { "4k3/2p5/8/4P3/8/8/8/4K3 w - -", WHITE, 60 },   // c7 is two files away
        { "4k3/8/8/4P3/5p2/8/8/4K3 w - -", WHITE, 60 },   // f4 stands behind
        { "4k3/8/8/8/8/8/4p3/K7 w - -", BLACK, 80 },
        { "4k3/4P3/8/8/8/8/8/K7 w - -", WHITE, 80 },
        { "4k3/8/8/8/8/8/4P3/K7 w - -", WHITE, 30 },
        { "4k3/4p3/8/8/8/8/8/K7 w - -", BLACK, 30 },
        { "4k3/8/8/8/8/8/PPP5/K7 w - -", WHITE, 90 },    // each pawn on its own
    };
    for (const Case& c : cases) {
        Position pos = Load(c.fen);
        EXPECT_EQ(PassedPawns(pos, c.color), c.bonus) << c.fen;
    }
}

TEST(StaticEval, KingTermNeedsQueenAndMoreThan1600) {
    struct Case {
        const char* fen;
        int white_term;
    };
    const Case cases[] = {
        { "1r2k2r/q7/8/8/4K3/8/8/8 w - -", -120 },
        { "4k2r/q6p/8/8/4K3/8/8/8 w - -", 0 },
        { "4k2r/q5pp/8/8/4K3/8/8/8 w - -", -120 },
        { "rn2k2r/r7/8/8/4K3/8/8/8 w - -", 0 },
        { "4k2r/q5pp/8/8/8/8/8/K7 w - -", 0 },  // pst of a1 is 0
    };
    for (const Case& c : cases) {
        Position pos = Load(c.fen);
        EXPECT_EQ(KingSafety(pos, WHITE), c.white_term) << c.fen;
        EXPECT_EQ(KingSafety(pos, BLACK), 0) << c.fen;
    }
}

// Seeded random games from the start position and a middlegame.
template <class F>
void ForEachRandomPosition(uint32_t seed, int games, int plies, F f) {
    static const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    };
    std::mt19937 rng(seed);
    for (int g = 0; g < games; g++) {
        Position pos = Load(starts[g % 2]);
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

TEST(StaticEval, ColourMirrorScoresTheSame) {
    int positions = 0;
    ForEachRandomPosition(3, 30, 200, [&](const Position& pos) {
        positions++;
        std::string fen = ToFen(pos), mirrored = MirrorFen(fen);
        Position twin = Load(mirrored);
        ASSERT_EQ(MirrorFen(mirrored), fen);
        ASSERT_EQ(StaticEval(pos), StaticEval(twin)) << fen << "\n" << mirrored;
        for (int c = WHITE; c <= BLACK; c++) {
            ASSERT_EQ(Mobility(pos, c), Mobility(twin, c ^ 1)) << fen;
            ASSERT_EQ(PassedPawns(pos, c), PassedPawns(twin, c ^ 1)) << fen;
            ASSERT_EQ(KingSafety(pos, c), KingSafety(twin, c ^ 1)) << fen;
        }
    });
    EXPECT_GT(positions, 4000);
}

// The terms by their plain definitions: one attack set and one mask per
// piece. The evaluation's own forms (count tables, whole-set pawn spans)
// must give the same numbers.
int MobilityByDefinition(const Position& pos, int color) {
    Bitboard occ = Occupied(pos);
    const int weight[6] = { 0, 0, 4, 2, 1, 0 };
    int score = 0;
    for (int type = BISHOP; type <= QUEEN; type++)
        for (Bitboard b = PiecesOf(pos, color, type); b; b &= b - 1)
            score += weight[type] * PopCount(PieceAttacks(type, FirstOne(b), occ));
    return score;
}

int PassedPawnsByDefinition(const Position& pos, int color) {
    static const int bonus[2][8] = { { 0, 30, 40, 50, 60, 70, 80, 0 },
                                     { 0, 80, 70, 60, 50, 40, 30, 0 } };
    int score = 0;
    for (Bitboard b = PiecesOf(pos, color, PAWN); b; b &= b - 1) {
        int sq = FirstOne(b);
        if (!(passed_mask[color][sq] & PiecesOf(pos, color ^ 1, PAWN)))
            score += bonus[color][sq >> 3];
    }
    return score;
}

TEST(StaticEval, TermsMatchTheirDefinitionsOverRandomGames) {
    int with_passed = 0;
    ForEachRandomPosition(11, 40, 200, [&](const Position& pos) {
        for (int c = WHITE; c <= BLACK; c++) {
            ASSERT_EQ(Mobility(pos, c), MobilityByDefinition(pos, c)) << ToFen(pos);
            ASSERT_EQ(PassedPawns(pos, c), PassedPawnsByDefinition(pos, c)) << ToFen(pos);
            with_passed += PassedPawns(pos, c) != 0;
        }
        // The sum of the terms, mobility inside the material window only.
        int s = pos.material[WHITE] - pos.material[BLACK];
        if (s >= -LAZY_WINDOW && s <= LAZY_WINDOW)
            s += MobilityByDefinition(pos, WHITE) - MobilityByDefinition(pos, BLACK);
        s += pos.psq_score[WHITE] - pos.psq_score[BLACK];
        s += PassedPawnsByDefinition(pos, WHITE) - PassedPawnsByDefinition(pos, BLACK);
        s += KingSafety(pos, WHITE) - KingSafety(pos, BLACK);
        ASSERT_EQ(StaticEval(pos), pos.side == WHITE ? s : -s) << ToFen(pos);
    });
    EXPECT_GT(with_passed, 1000);
}

TEST(StaticEval, OtherSideToMoveNegatesAndNothingIsWritten) {
    ForEachRandomPosition(9, 10, 160, [&](const Position& pos) {
        Position copy = pos;
        int score = StaticEval(copy);
        ASSERT_EQ(0, memcmp(&copy, &pos, sizeof pos));
        copy.side ^= 1;
        ASSERT_EQ(StaticEval(copy), -score) << ToFen(pos);
    });
}

}  // namespace
