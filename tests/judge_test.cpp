// SPDX-License-Identifier: GPL-3.0-or-later
// The judging evaluation: colour symmetry, what it must prefer, the
// endgame scale, the tuner's terms against the score, and the switch
// that StaticEval reads.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/eval.h"
#include "eval/judge.h"
#include "movegen/movegen.h"
#include "test_util.h"

namespace {

Position Load(const std::string& fen) { return LoadOrFail(fen.c_str()); }

// Files reversed (a <-> h), for positions without castling rights.
std::string FlipFilesFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, rest;
    in >> placement;
    std::getline(in, rest);
    std::string out, rank;
    std::stringstream ps(placement);
    while (std::getline(ps, rank, '/')) {
        if (!out.empty())
            out += '/';
        out += std::string(rank.rbegin(), rank.rend());
    }
    return out + rest;
}

const char* const kSymmetryFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r3k2r/pp1n1ppp/2p1pn2/q7/1bPP4/2N1PN2/PP1B1PPP/R2QKB1R b KQkq -",
    "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2QPPP/2RR2K1 w - -",
    "8/5pk1/6p1/3P4/2K5/8/5PPP/8 b - -",
    "4k3/8/8/3b4/8/8/2B5/4K3 w - -",
    "6k1/5ppp/8/8/8/8/r4PPP/1R4K1 w - -",
    "r1b1k2r/ppppqppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq -",
    "3q2k1/6p1/1p2Q2p/1Pp5/2P5/6P1/5P1P/6K1 b - -",
    "8/8/4k3/8/2p5/2P5/2K1N3/8 w - -",
    "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq d3",
};

TEST(JudgeEval, ColourMirrorScoresTheSameOverATable) {
    EnsureTables();
    for (const char* fen : kSymmetryFens) {
        Position pos = Load(fen), twin = Load(MirrorFen(fen));
        EXPECT_EQ(JudgeEval(pos), JudgeEval(twin)) << fen;
    }
}

// With the review's network and without.
TEST(JudgeEval, ColourAndFileMirrorsScoreTheSameOverRandomGames) {
    EnsureTables();
    for (bool net : { false, true }) {
        SetJudgeNet(net);
        std::mt19937 rng(7);
        int positions = 0;
        for (int game = 0; game < 40; game++) {
            Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
            for (int ply = 0; ply < 150; ply++) {
                std::string fen = ToFen(pos);
                Position twin = Load(MirrorFen(fen));
                ASSERT_EQ(JudgeEval(pos), JudgeEval(twin)) << fen << (net ? " with" : " without");
                if (pos.castle_flags == 0) {
                    Position flipped = Load(FlipFilesFen(fen));
                    ASSERT_EQ(JudgeEval(pos), JudgeEval(flipped))
                        << fen << (net ? " with" : " without");
                }
                positions++;
                std::vector<Move> legal = LegalMoves(pos);
                if (legal.empty())
                    break;
                UndoInfo undo;
                MakeMove(pos, legal[rng() % legal.size()], undo);
            }
        }
        EXPECT_GT(positions, 3000);
    }
    SetJudgeNet(false);
}

// Pairs of positions, the first better for the side to move than the
// second by at least `margin`.
struct Preference {
    const char* better;
    const char* worse;
    int margin;
    const char* what;
};

const Preference kPreferences[] = {
    { "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - -", "4k3/ppp5/8/8/8/8/PPPP4/4K3 w - -", 100,
      "a knight up against a pawn up" },
    { "4k3/ppp5/8/8/8/8/PPPP4/4K3 w - -", "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - -", 50,
      "a pawn up against level" },
    { "4k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -", "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - -", 100,
      "a rook up against a knight up" },
    { "4k3/pppp4/8/8/8/8/PPPP4/3QK3 w - -", "4k3/pppp4/8/8/8/8/PPPP4/R3K3 w - -", 200,
      "a queen up against a rook up" },
    { "4k3/pppp4/8/8/8/3B4/PPPP4/4K3 w - -", "4k3/ppp5/8/8/8/8/PPPP4/4K3 w - -", 100,
      "a bishop up against a pawn up" },
    { "r3k3/pppp4/8/8/8/8/PPPP4/3QK3 w - -", "4k3/pppp4/8/8/8/8/PPPP4/1N2K3 w - -", 100,
      "a queen for a rook against a knight up" },
    { "4k3/1P6/8/8/8/8/6p1/4K3 w - -", "4k3/8/8/1P6/8/8/6p1/4K3 w - -", 25,
      "a passed pawn on the seventh rank against one on the fifth" },
    { "6k1/5ppp/8/8/8/8/5PPP/6K1 w - -", "6k1/5ppp/8/8/8/8/5PPP/6K1 b - -", 0,
      "the side to move, in a level position" },
    // The same material: a knight alone cannot win, knight and pawn can.
    { "8/8/4k3/8/8/3NP3/4K3/8 w - -", "8/8/4k3/8/8/3N4/4K3/8 w - -", 100,
      "knight and pawn against a knight alone" },
    { "7k/8/8/P7/8/8/8/7K w - -", "8/2k5/8/P7/8/8/8/7K w - -", 100,
      "a passed pawn the bare king cannot catch against one it can" },
};

TEST(JudgeEval, PrefersWhatItShould) {
    EnsureTables();
    for (const Preference& p : kPreferences) {
        int better = JudgeEval(Load(p.better)), worse = JudgeEval(Load(p.worse));
        EXPECT_GE(better - worse, p.margin) << p.what << ": " << better << " against " << worse;
    }
}

TEST(JudgeEval, LoneMinorPieceScoresLittleInTheEndgame) {
    EnsureTables();
    const char* drawn[] = { "8/8/4k3/8/8/3N4/4K3/8 w - -", "8/8/4k3/8/8/3B4/4K3/8 w - -",
                            "8/8/4k3/2n5/8/3R4/4K3/8 w - -" };
    for (const char* fen : drawn)
        EXPECT_LT(JudgeEval(Load(fen)), 150) << fen;
    // A rook alone wins and is not scaled down.
    EXPECT_GT(JudgeEval(Load("8/8/4k3/8/8/3R4/4K3/8 w - -")), 300);
}

// The weighed sum of the traced terms, as the tuner forms it.
int ScoreOfTrace(const JudgeTrace& t, int side) {
    int mg = 0, eg = 0;
    for (int i = 0; i < JT_COUNT; i++) {
        mg += judge_weights[i][0] * t.count[i];
        eg += judge_weights[i][1] * t.count[i];
    }
    int s = (mg * t.phase + eg * t.scale / JUDGE_SCALE_ONE * (JUDGE_PHASE_MAX - t.phase))
            / JUDGE_PHASE_MAX;
    return side == WHITE ? s : -s;
}

TEST(JudgeEval, TheTunersTermsGiveTheScore) {
    EnsureTables();
    ReserveJudgeScores();
    std::mt19937 rng(19);
    for (int game = 0; game < 20; game++) {
        Position pos = Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        for (int ply = 0; ply < 120; ply++) {
            JudgeTrace trace;
            JudgeTraceOf(pos, trace);
            ASSERT_EQ(JudgeEval(pos), ScoreOfTrace(trace, pos.side)) << ToFen(pos);
            // A second time, from the scores kept.
            ASSERT_EQ(JudgeEval(pos), ScoreOfTrace(trace, pos.side)) << ToFen(pos);
            ASSERT_GE(trace.phase, 0);
            ASSERT_LE(trace.phase, JUDGE_PHASE_MAX);
            std::vector<Move> legal = LegalMoves(pos);
            if (legal.empty())
                break;
            UndoInfo undo;
            MakeMove(pos, legal[rng() % legal.size()], undo);
        }
    }
}

// The rule of the square: a passed pawn against a king and pawns alone
// that the king cannot catch, its way to the last rank empty (white's count
// less black's).
TEST(JudgeEval, UnstoppablePassedPawnsByTheRuleOfTheSquare) {
    EnsureTables();
    const struct {
        const char* fen;
        int count;
        const char* what;
    } cases[] = {
        { "4k3/8/8/P7/8/8/8/7K w - -", 1, "four steps from a8, the pawn three" },
        { "4k3/8/8/P7/8/8/8/7K b - -", 0, "the same with the king to move" },
        { "3k4/8/8/P7/8/8/8/7K w - -", 0, "three steps from a8" },
        { "7k/8/8/8/8/8/P7/7K b - -", 1, "from its first square, the double step counted" },
        { "7k/8/8/8/8/8/P6n/7K w - -", 0, "the defender has a knight" },
        { "7k/8/K7/P7/8/8/8/8 w - -", 0, "its own king in its way" },
        { "8/8/8/8/p7/8/8/4K1k1 b - -", -1, "a black pawn, the white king four steps off" },
    };
    for (const auto& c : cases) {
        JudgeTrace trace;
        JudgeTraceOf(Load(c.fen), trace);
        EXPECT_EQ(trace.count[JT_UNSTOPPABLE], c.count) << c.what << ": " << c.fen;
    }
}

// The score kept for a position is given back only for the same key: a
// position whose key shares the entry but not the rest scores as its own.
// The keys below differ from a's in one bit: above those that pick the
// entry (the same entry) or among them (another).
TEST(JudgeEval, KeptScoresAreTheirOwnPositions) {
    EnsureTables();
    ReserveJudgeScores();
    Position a = Load("r3k2r/pp1n1ppp/2p1pn2/q7/1bPP4/2N1PN2/PP1B1PPP/R2QKB1R b KQkq -");
    Position b = Load("8/5pk1/6p1/3P4/2K5/8/5PPP/8 b - -");
    JudgeTrace trace_a, trace_b;
    JudgeTraceOf(a, trace_a);
    JudgeTraceOf(b, trace_b);
    int score_a = ScoreOfTrace(trace_a, a.side), score_b = ScoreOfTrace(trace_b, b.side);
    ASSERT_NE(score_a, score_b);
    const Key others[] = { a.key ^ (1ULL << 63), a.key ^ (1ULL << 20), a.key ^ (1ULL << 16), a.key ^ 1 };
    for (Key other : others) {
        EXPECT_EQ(JudgeEval(a), score_a);
        b.key = other;
        EXPECT_EQ(JudgeEval(b), score_b) << std::hex << other;
        EXPECT_EQ(JudgeEval(b), score_b) << std::hex << other;
        EXPECT_EQ(JudgeEval(a), score_a);
    }
}

TEST(JudgeEval, TheStartPositionsTermsCancel) {
    EnsureTables();
    JudgeTrace trace;
    JudgeTraceOf(Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), trace);
    EXPECT_EQ(trace.phase, JUDGE_PHASE_MAX);
    EXPECT_EQ(trace.scale, JUDGE_SCALE_ONE);
    for (int i = 0; i < JT_COUNT; i++)
        EXPECT_EQ(trace.count[i], i == JT_TEMPO ? 1 : 0) << "term " << i;
}

TEST(JudgeEval, StaticEvalFollowsTheSwitch) {
    EnsureTables();
    for (const char* fen : kSymmetryFens) {
        Position pos = Load(fen);
        int own = StaticEval(pos);
        judge_eval_on = true;
        int judged = StaticEval(pos);
        judge_eval_on = false;
        EXPECT_EQ(judged, JudgeEval(pos)) << fen;
        EXPECT_EQ(StaticEval(pos), own) << fen;
    }
}

}  // namespace
