// SPDX-License-Identifier: GPL-3.0-or-later
// Strength levels: the table read by rating, the random generator, the
// root lines within the margin and the choice among them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "search/convert.h"
#include "search/level.h"
#include "search/search.h"
#include "search/tt.h"
#include "test_util.h"
#include "uci/driver.h"
#include "uci/control.h"

namespace {

TEST(LevelTable, WeakerLevelsSeeLessAndErrMore) {
    StrengthLevel prev = LevelForElo(ELO_MIN);
    for (int elo = ELO_MIN + 1; elo < ELO_MAX; elo++) {
        StrengthLevel level = LevelForElo(elo);
        EXPECT_GE(level.nodes, prev.nodes) << elo;
        EXPECT_GE(level.depth, prev.depth) << elo;
        EXPECT_LE(level.margin, prev.margin) << elo;
        EXPECT_LE(level.noise, prev.noise) << elo;
        EXPECT_GE(level.time_percent, prev.time_percent) << elo;
        // Never a piece: a knight is worth 325.
        EXPECT_LT(level.margin, 300) << elo;
        EXPECT_GE(level.margin, level.noise) << elo;
        EXPECT_GE(level.nodes, 1) << elo;
        EXPECT_GT(level.time_percent, 0) << elo;
        EXPECT_LE(level.time_percent, 100) << elo;
        prev = level;
    }
    EXPECT_GT(LevelForElo(1800).nodes, 20 * LevelForElo(1400).nodes);
    EXPECT_LT(LevelForElo(ELO_MIN).depth, LevelForElo(1400).depth);
    EXPECT_GT(LevelForElo(ELO_MIN).noise, LevelForElo(1800).noise);
}

TEST(LevelTable, RatingsBelowTheRangeReadAsTheLowest) {
    StrengthLevel low = LevelForElo(ELO_MIN), below = LevelForElo(0);
    EXPECT_EQ(below.nodes, low.nodes);
    EXPECT_EQ(below.margin, low.margin);
}

TEST(Random, SplitMix64Sequence) {
    // The published first outputs of SplitMix64 from the state 0.
    uint64_t state = 0;
    EXPECT_EQ(NextRandom(state), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(NextRandom(state), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(NextRandom(state), 0x06C45D188009454FULL);
}

TEST(Random, TextHashIsFnv1a) {
    EXPECT_EQ(TextHash(""), 0xCBF29CE484222325ULL);
    EXPECT_EQ(TextHash("a"), 0xAF63DC4C8601EC8CULL);
    EXPECT_NE(TextHash(" wtime 1000"), TextHash(" wtime 1001"));
}

StrengthLevel Level(int margin, int noise) {
    StrengthLevel level = LevelForElo(ELO_MIN);
    level.margin = margin;
    level.noise = noise;
    return level;
}

TEST(ChooseLevelLine, OnlyExactMovesWithinTheMarginAreChosen) {
    // Sorted best first: 11, 12 and 13 are within 50 of the best, 14 is
    // not, and 15's score is an upper bound.
    LevelLine lines[] = { { 11, 100, 1 }, { 12, 80, 1 }, { 13, 70, 1 }, { 14, 49, 1 }, { 15, 45, 0 } };
    std::set<int> chosen;
    for (uint64_t seed = 0; seed < 2000; seed++) {
        uint64_t s = seed;
        chosen.insert(lines[ChooseLevelLine(lines, 5, Level(50, 50), s)].move);
    }
    EXPECT_EQ(chosen, (std::set<int>{ 11, 12, 13 }));
}

TEST(ChooseLevelLine, BetterMovesAreChosenMoreOften) {
    LevelLine lines[] = { { 11, 100, 1 }, { 12, 90, 1 }, { 13, 60, 1 } };
    int count[3] = { 0, 0, 0 };
    for (uint64_t seed = 0; seed < 3000; seed++) {
        uint64_t s = seed * 7919;
        count[ChooseLevelLine(lines, 3, Level(50, 50), s)]++;
    }
    EXPECT_GT(count[0], count[1]);
    EXPECT_GT(count[1], count[2]);
    EXPECT_GT(count[2], 0);
}

TEST(ChooseLevelLine, NoNoiseOrAMateToGivePlaysTheBest) {
    LevelLine lines[] = { { 11, 100, 1 }, { 12, 100, 1 }, { 13, 99, 1 } };
    LevelLine mates[] = { { 21, MATE_SCORE - 3, 1 }, { 22, MATE_SCORE - 5, 1 }, { 23, 900, 1 } };
    for (uint64_t seed = 0; seed < 200; seed++) {
        uint64_t s = seed;
        EXPECT_EQ(ChooseLevelLine(lines, 3, Level(50, 0), s), 0);
        EXPECT_EQ(ChooseLevelLine(mates, 3, Level(250, 250), s), 0);
    }
}

class LevelSearchTest : public TablesTest {
protected:
    static void SetUpTestSuite() { HashResize(HASH_DEFAULT_MB); }
    static void TearDownTestSuite() { HashRelease(); }
    void SetUp() override {
        input_polling = 0;
        uci_output = 0;
        stop_flag = 0;
        HashClear();
    }
};

TEST_F(LevelSearchTest, MovesWithinTheMarginGetExactScores) {
    // Kiwipete at depth 3: a move is only an upper bound when it scored at
    // or below the margin under the best, and the lines come out sorted.
    Position pos = LoadOrFail("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    LevelLine lines[MAX_MOVES];
    int count = GenLevelLines(pos, lines);
    EXPECT_EQ(count, 48);
    for (int margin : { 0, 40, 300 }) {
        Move pv[PV_SIZE];
        int best = SearchLevelLines(pos, 3, margin, lines, count, pv);
        EXPECT_EQ(best, lines[0].score);
        EXPECT_EQ(pv[0], lines[0].move);
        EXPECT_TRUE(lines[0].exact);
        int exact = 0;
        for (int i = 0; i < count; i++) {
            if (i > 0)
                EXPECT_LE(lines[i].score, lines[i - 1].score);
            if (!lines[i].exact)
                EXPECT_LE(lines[i].score, best - margin) << MoveText(lines[i].move);
            exact += lines[i].exact;
        }
        if (margin == 300)
            EXPECT_GT(exact, 10);
    }
}

TEST_F(LevelSearchTest, NoLegalMoveGivesNoLines) {
    Position pos = LoadOrFail("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    LevelLine lines[MAX_MOVES];
    EXPECT_EQ(GenLevelLines(pos, lines), 0);
}

// ---------------------------------------------------------------------------
// Converting won games

class ConvertTest : public LevelSearchTest {
protected:
    void SetUp() override {
        LevelSearchTest::SetUp();
        pondering = 0;
        time_limited = 0;
        node_limit = 0;
        move_time = -1;
        multi_pv = 1;
        new_game_count = 0;
    }
    void TearDown() override {
        limit_strength = 0;
        strength_elo = ELO_DEFAULT;
        depth_limit = 0;
    }
};

TEST_F(ConvertTest, ClearlyWonPositionsAreConverted) {
    struct Case {
        const char* fen;
        bool converts;
    };
    const Case cases[] = {
        // The other side has a bare king, whatever the material.
        { "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true },
        { "8/8/8/4k3/8/8/8/3QK3 w - - 0 1", true },
        { "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", true },
        // The side to move with the bare king is not winning.
        { "8/8/8/4k3/8/8/8/R3K3 b - - 0 1", false },
        // A rook and a pawn up, pawns on both sides.
        { "6k1/5ppp/8/8/8/8/PPP2PPP/R5K1 w - - 0 1", true },
        // A knight up, or the material even: the level keeps its choice.
        { "6k1/5ppp/8/8/8/8/5PPP/1N4K1 w - - 0 1", false },
        { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false },
        // A queen to take for nothing is seen before the level's search.
        { "rnb1kbnr/pppp1ppp/8/4p3/3qP3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 0 4", true },
        { "rnb1kbnr/pppp1ppp/8/4p3/3qP3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 0 4", false },
    };
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        const Position before = pos;
        EXPECT_EQ(LevelConverts(pos), c.converts) << c.fen;
        EXPECT_TRUE(SamePosition(pos, before)) << c.fen;
    }
}

// The move the driver answers with at level elo (a converting level's
// search fills root_lines), or the engine's own at depth 5 when elo is 0.
static Move DriverMove(Position& pos, int elo) {
    limit_strength = elo != 0;
    strength_elo = elo != 0 ? elo : ELO_DEFAULT;
    depth_limit = elo != 0 ? 30 : 5;
    go_hash = TextHash(elo != 0 ? " depth 30" : " depth 5");
    RunIterations(pos);
    return root_lines[0].pv[0];
}

// A level on the side to move of fen against the engine's own search at
// depth 5: the level's moves, in text, up to the end of the game; the game
// must end in the level's mate before the fifty-move rule or a repetition.
static std::string PlayOut(const char* fen, int elo, int& level_moves) {
    Position pos = LoadOrFail(fen);
    HashClear();
    int level_side = pos.side;
    std::string game;
    std::map<uint64_t, int> seen;
    level_moves = 0;
    while (true) {
        if (LegalMoves(pos).empty()) {
            EXPECT_TRUE(InCheck(pos, pos.side)) << fen << ": stalemate after" << game;
            EXPECT_NE(pos.side, level_side) << fen << ": the level is mated after" << game;
            return game;
        }
        if (pos.rule50 >= 100 || ++seen[pos.key] == 3) {
            ADD_FAILURE() << fen << ": a draw after" << game;
            return game;
        }
        bool level = pos.side == level_side;
        if (level) {
            EXPECT_TRUE(LevelConverts(pos)) << fen << " after" << game;
            level_moves++;
        }
        Move m = DriverMove(pos, level ? elo : 0);
        game += " " + MoveText(m);
        UndoInfo undo;
        MakeMove(pos, m, undo);
    }
}

TEST_F(ConvertTest, ConvertingLevelSearchesOneLineOnItsBudget) {
    // Whatever MultiPV says, and with no limit of the go command but a
    // depth far away, the level's own node budget ends the search.
    Position pos = LoadOrFail("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    multi_pv = 3;
    Move m = DriverMove(pos, ELO_MIN);
    EXPECT_EQ(root_line_count, 1);
    EXPECT_NE(m, 0);
    EXPECT_GE(node_count, CONVERT_NODES);
    EXPECT_LT(node_count, CONVERT_NODES + POLL_INTERVAL + 1);
    EXPECT_LT(iteration_depth, 30);
    EXPECT_EQ(level_node_limit, 0);
}

TEST_F(ConvertTest, LevelsMateWithAQueenOrARook) {
    struct Case {
        const char* fen;
        int elo;
        int most_moves;  // the level mates in at most this many moves
    };
    const Case cases[] = {
        { "8/8/8/4k3/8/8/8/3QK3 w - - 0 1", ELO_MIN, 10 },
        { "k7/8/8/8/8/2q5/8/5K2 b - - 0 1", ELO_MIN, 10 },
        { "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", ELO_MIN, 20 },
        { "8/8/8/3k4/8/2K5/8/7R w - - 0 1", 1000, 20 },
        { "4k3/8/8/3K4/8/8/8/r7 b - - 0 1", 1600, 20 },
    };
    for (const Case& c : cases) {
        int moves = 0, again = 0;
        std::string game = PlayOut(c.fen, c.elo, moves);
        EXPECT_LE(moves, c.most_moves) << c.fen << ":" << game;
        // The same game, move for move, when played again.
        EXPECT_EQ(PlayOut(c.fen, c.elo, again), game) << c.fen;
        EXPECT_EQ(again, moves);
    }
}

}  // namespace
