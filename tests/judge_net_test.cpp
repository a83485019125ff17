// SPDX-License-Identifier: GPL-3.0-or-later
// The review's network: the sums it keeps from one position to the next
// against sums from scratch, its symmetry, and its switch.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/judge.h"
#include "eval/judge_net.h"
#include "movegen/movegen.h"
#include "test_util.h"

namespace {

int FromScratch(const Position& pos) {
    uint16_t inputs[JUDGE_NET_MAX_ACTIVE];
    int count = JudgeNetInputs(pos, inputs);
    return JudgeNetOutput(judge_net, inputs, count);
}

// Several random games played side by side, a move of each in turn, as a
// search jumps from one line to another: every score from the kept sums is
// the score from scratch, whichever position was scored before.
TEST(JudgeNet, KeptSumsGiveTheScoreFromScratch) {
    EnsureTables();
    std::mt19937 rng(23);
    const int GAMES = 6;
    std::vector<Position> games(GAMES, LoadOrFail(
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
    std::vector<bool> over(GAMES, false);
    int scored = 0, mirrored = 0;
    for (int ply = 0; ply < 200; ply++) {
        for (int g = 0; g < GAMES; g++) {
            int game = (g * 5 + ply) % GAMES;
            Position& pos = games[game];
            if (over[game])
                continue;
            ASSERT_EQ(JudgeNetScore(pos), FromScratch(pos)) << ToFen(pos);
            scored++;
            mirrored += pos.king_square[pos.side] % 8 >= 4;
            std::vector<Move> legal = LegalMoves(pos);
            if (legal.empty()) {
                over[game] = true;
                continue;
            }
            UndoInfo undo;
            MakeMove(pos, legal[rng() % legal.size()], undo);
        }
    }
    // Both views were met, mirrored and not.
    EXPECT_GT(mirrored, 50);
    EXPECT_GT(scored - mirrored, 50);
}

// A position and its mirrors by colour and by file have the same inputs.
TEST(JudgeNet, MirrorsHaveTheSameInputs) {
    EnsureTables();
    const char* fens[] = {
        "r3k2r/pp1n1ppp/2p1pn2/q7/1bPP4/2N1PN2/PP1B1PPP/R2QKB1R b - -",
        "2r2rk1/1b2qppp/p3pn2/1p6/3N4/P1B1P3/1P2QPPP/2RR2K1 w - -",
        "8/5pk1/6p1/3P4/2K5/8/5PPP/8 b - -",
    };
    for (const char* fen : fens) {
        Position pos = LoadOrFail(fen), twin = LoadOrFail(MirrorFen(fen).c_str());
        EXPECT_EQ(FromScratch(pos), FromScratch(twin)) << fen;
        EXPECT_EQ(JudgeNetScore(pos), JudgeNetScore(twin)) << fen;
    }
}

// The switch: on, the judging evaluation adds the network's score; off, it
// is the judging evaluation alone. A switch does not give back a score kept
// from the other setting.
TEST(JudgeNet, TheSwitchAddsTheNetworksScore) {
    EnsureTables();
    ReserveJudgeScores();
    const char* fens[] = {
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
        "6k1/5ppp/8/8/8/8/r4PPP/1R4K1 w - -",
    };
    for (const char* fen : fens) {
        Position pos = LoadOrFail(fen);
        int alone = JudgeEval(pos);
        SetJudgeNet(true);
        int with_net = JudgeEval(pos);
        EXPECT_EQ(with_net, alone + JudgeNetScore(pos)) << fen;
        EXPECT_EQ(JudgeEval(pos), with_net) << fen;
        SetJudgeNet(false);
        EXPECT_EQ(JudgeEval(pos), alone) << fen;
    }
}

}  // namespace
