// SPDX-License-Identifier: GPL-3.0-or-later
// Strength levels: the table read by rating, the random generator, the
// root lines within the margin and the choice among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/history.h"
#include "search/convert.h"
#include "search/level.h"
#include "search/search.h"
#include "search/tt.h"
#include "test_util.h"
#include "uci/control.h"
#include "uci/driver.h"
#include "uci/loop.h"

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
    EXPECT_GT(LevelForElo(1800).nodes, 10 * LevelForElo(1400).nodes);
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
    // Each call advances the state it is given, so the three checks depend on their order.
    EXPECT_EQ(NextRandom(state), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(NextRandom(state), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(NextRandom(state), 0x06C45D188009454FULL);
}

TEST(Random, TextHashIsFnv1a) {
    EXPECT_EQ(TextHash(""), 0xCBF29CE484222325ULL);
    EXPECT_EQ(TextHash("a"), 0xAF63DC4C8601EC8CULL);
    EXPECT_NE(TextHash(" wtime 1000"), TextHash(" wtime 1001"));
}

// Takes the lowest rating's level and replaces only margin and noise, the two values the choice
// tests vary.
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
        // The choice gets a copy, as it may advance the generator state and the loop counter must
        // stay untouched.
        uint64_t s = seed;
        chosen.insert(lines[ChooseLevelLine(lines, 5, Level(50, 50), s)].move);
    }
    // Equality of the sets checks both directions: no other move is ever picked, and each of the
    // three turns up at least once.
    EXPECT_EQ(chosen, (std::set<int>{ 11, 12, 13 }));
}

TEST(ChooseLevelLine, BetterMovesAreChosenMoreOften) {
    LevelLine lines[] = { { 11, 100, 1 }, { 12, 90, 1 }, { 13, 60, 1 } };
    int count[3] = { 0, 0, 0 };
    for (uint64_t seed = 0; seed < 3000; seed++) {
        uint64_t s = seed * 7919;
        // The choice returns an index into the lines, not a move, so it can count directly.
        count[ChooseLevelLine(lines, 3, Level(50, 50), s)]++;
    }
    EXPECT_GT(count[0], count[1]);
    EXPECT_GT(count[1], count[2]);
    EXPECT_GT(count[2], 0);
}

TEST(ChooseLevelLine, NoNoiseOrAMateToGivePlaysTheBest) {
    // Two lines tie at 100; without noise the earlier one must win whatever the seed.
    LevelLine lines[] = { { 11, 100, 1 }, { 12, 100, 1 }, { 13, 99, 1 } };
    // The second mate is only 2 points behind, well inside the margin of 250, yet the first must
    // still be played.
    LevelLine mates[] = { { 21, MATE_SCORE - 3, 1 }, { 22, MATE_SCORE - 5, 1 }, { 23, 900, 1 } };
    for (uint64_t seed = 0; seed < 200; seed++) {
        uint64_t s = seed;
        EXPECT_EQ(ChooseLevelLine(lines, 3, Level(50, 0), s), 0);
        EXPECT_EQ(ChooseLevelLine(mates, 3, Level(250, 250), s), 0);
    }
}

class LevelSearchTest : public TablesTest {
protected:
    static void SetUpTestSuite() {
        HashResize(HASH_DEFAULT_MB);
        ReserveLookTable();
    }
    static void TearDownTestSuite() { HashRelease(); }
    void SetUp() override {
        input_polling = 0;
        uci_output = 0;
        stop_flag = 0;
        pondering = 0;
        time_limited = 0;
        node_limit = 0;
        move_time = -1;
        depth_limit = 0;
        multi_pv = 1;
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
        // The same array serves all three margins, so each later search starts from the order the
        // previous one left.
        int best = SearchLevelLines(pos, 3, margin, lines, count, pv);
        EXPECT_EQ(best, lines[0].score);
        EXPECT_EQ(pv[0], lines[0].move);
        EXPECT_TRUE(lines[0].exact);
        int exact = 0;
        for (int i = 0; i < count; i++) {
            if (i > 0)
                EXPECT_LE(lines[i].score, lines[i - 1].score);
            // For example, with best 100 and margin 40 an inexact line may score at most 60; with
            // margin 0 it may equal the best.
            if (!lines[i].exact)
                EXPECT_LE(lines[i].score, best - margin) << MoveText(lines[i].move);
            exact += lines[i].exact;
        }
        if (margin == 300)
            EXPECT_GT(exact, 10);
    }
}

// Positions of short random games from the start and from Kiwipete: every
// tenth position of each, so that quiet ones and sharp ones both come.
std::vector<Position> RandomGamePositions(int games, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Position> found;
    const char* const starts[] = { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                                   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -" };
    for (int g = 0; g < games; g++) {
        Position pos = LoadOrFail(starts[g % 2]);
        for (int ply = 0; ply < 60; ply++) {
            std::vector<Move> legal = LegalMoves(pos);
            if (legal.empty())
                break;
            if (ply % 10 == 5)
                found.push_back(pos);
            UndoInfo undo;
            MakeMove(pos, legal[rng() % legal.size()], undo);
        }
    }
    return found;
}

TEST_F(LevelSearchTest, ExactLinesHaveTheFullWindowScore) {
    // A line marked exact scored above its window's floor, where the
    // window did not bound it: a full-window search of its move alone,
    // from an empty table, gives the same score.
    int exact_lines = 0, at_floor = 0;
    for (const Position& game_pos : RandomGamePositions(12, 5)) {
        Position pos = game_pos;
        for (int depth : { 1, 2 })
            for (int margin : { 0, 30 }) {
                LevelLine lines[MAX_MOVES];
                int count = GenLevelLines(pos, lines);
                HashClear();
                ClearKillersHistory();
                Move pv[PV_SIZE];
                int best = SearchLevelLines(pos, depth, margin, lines, count, pv);
                for (int i = 0; i < count; i++) {
                    at_floor += lines[i].score == best - margin;
                    if (!lines[i].exact)
                        continue;
                    exact_lines++;
                    HashClear();
                    ClearKillersHistory();
                    UndoInfo undo;
                    MakeMove(pos, lines[i].move, undo);
                    int extension = InCheck(pos, pos.side) ? 1 : 0;
                    Move child_pv[PV_SIZE];
                    int v = -AlphaBeta(pos, 1, -INF_SCORE, INF_SCORE, depth - 1 + extension, child_pv, 1);
                    UnmakeMove(pos, lines[i].move, undo);
                    EXPECT_EQ(lines[i].score, v) << MoveText(lines[i].move) << " depth " << depth
                                                 << " margin " << margin;
                }
            }
    }
    EXPECT_GT(exact_lines, 200);
    EXPECT_GT(at_floor, 20);
}

TEST_F(LevelSearchTest, CheckAtTheRootIsExtended) {
    // Qg8+ Rxg8 Nf7# is seen at depth 2 only when the check is searched a
    // ply deeper; the level then plays the mate, as it plays every mate.
    Position pos = LoadOrFail("5r1k/6pp/7N/3Q4/8/8/8/6K1 w - -");
    LevelLine lines[MAX_MOVES];
    int count = GenLevelLines(pos, lines);
    Move pv[PV_SIZE];
    for (int depth = 1; depth <= 2; depth++)
        SearchLevelLines(pos, depth, 100, lines, count, pv);
    EXPECT_EQ(MoveText(lines[0].move), "d5g8");
    EXPECT_EQ(lines[0].score, MATE_SCORE - 3);
    for (uint64_t seed = 0; seed < 20; seed++) {
        uint64_t s = seed;
        EXPECT_EQ(ChooseLevelLine(lines, count, LevelForElo(ELO_MIN), s), 0);
    }
}

// The last info line's score and first move, and the bestmove, of what the
// driver printed.
struct Answer {
    int depth = 0, score = 0;
    std::string first, best;
};

Answer ReadAnswer(const std::string& out) {
    Answer a;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w;
        words >> w;
        if (w == "bestmove") {
            words >> a.best;
            continue;
        }
        while (words >> w) {
            if (w == "depth")
                words >> a.depth;
            else if (w == "cp")
                words >> a.score;
            else if (w == "pv")
                words >> a.first;
        }
    }
    return a;
}

TEST_F(LevelSearchTest, InfoScoreIsThatOfTheMovePlayed) {
    // Where the level plays another move than the best, its last info line
    // gives that move with that move's own score, the one its lines hold
    // after the same iterations.
    limit_strength = 1;
    strength_elo = ELO_MIN;
    StrengthLevel level = LevelForElo(ELO_MIN);
    int other_moves = 0;
    for (const Position& game_pos : RandomGamePositions(6, 11)) {
        // A level that converts plays the engine's own search on another
        // evaluation: its lines are not the level's.
        Position look = game_pos;
        ClearKillersHistory();  // as the search's start does
        node_count = 0;
        poll_count = 0;
        if (LevelConverts(look))
            continue;
        for (uint64_t hash = 1; hash <= 3; hash++) {
            Position pos = game_pos;
            game_line_count++;  // each search a game of its own
            go_hash = hash;
            depth_limit = 2;
            HashClear();
            uci_output = 1;
            testing::internal::CaptureStdout();
            RunIterations(pos);
            Answer a = ReadAnswer(testing::internal::GetCapturedStdout());
            uci_output = 0;
            ASSERT_EQ(a.first, a.best);

            LevelLine lines[MAX_MOVES];
            int count = GenLevelLines(pos, lines);
            HashClear();
            ClearKillersHistory();
            Move pv[PV_SIZE];
            for (int depth = 1; depth <= a.depth; depth++)
                SearchLevelLines(pos, depth, level.margin, lines, count, pv);
            int i = 0;
            while (i < count && MoveText(lines[i].move) != a.best)
                i++;
            ASSERT_LT(i, count) << a.best;
            EXPECT_EQ(a.score, lines[i].score) << a.best;
            other_moves += lines[i].score != lines[0].score;
        }
    }
    limit_strength = 0;
    depth_limit = 0;
    EXPECT_GT(other_moves, 5) << other_moves;
}

TEST_F(LevelSearchTest, TheRootTakesTheLinesInTheirOrderAndRewardsNoMove) {
    // Read in the order searched, a line is exact exactly when it scored
    // above the best before it less the margin (the first always is), and
    // equal scores keep that order. A level's root leaves the root's
    // killers alone, where the plain root stores its best quiet move there.
    for (const char* fen : { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -" }) {
        Position pos = LoadOrFail(fen);
        LevelLine lines[MAX_MOVES];
        int count = GenLevelLines(pos, lines);
        for (int margin : { 0, 40 }) {
            for (bool reversed : { false, true }) {
                if (reversed)
                    std::reverse(lines, lines + count);
                std::vector<Move> order;
                for (int i = 0; i < count; i++)
                    order.push_back(lines[i].move);
                HashClear();
                ClearKillersHistory();
                Move pv[PV_SIZE];
                SearchLevelLines(pos, 3, margin, lines, count, pv);
                EXPECT_EQ(killers[0][0], 0) << fen;
                EXPECT_EQ(killers[0][1], 0) << fen;
                int best = -INF_SCORE;
                for (size_t k = 0; k < order.size(); k++) {
                    int i = 0;
                    while (lines[i].move != order[k])
                        i++;
                    EXPECT_EQ(lines[i].exact, k == 0 || lines[i].score > best - margin)
                        << fen << " " << MoveText(order[k]) << " margin " << margin;
                    best = std::max(best, lines[i].score);
                    if (i > 0 && lines[i - 1].score == lines[i].score)
                        EXPECT_LT(std::find(order.begin(), order.end(), lines[i - 1].move)
                                      - order.begin(), (long)k) << fen;
                }
            }
        }
    }
    // The start position's best move is quiet.
    Position pos = LoadOrFail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    HashClear();
    ClearKillersHistory();
    Move pv[PV_SIZE];
    AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 3, pv, 1);
    EXPECT_EQ(killers[0][0], pv[0]);
}

TEST_F(LevelSearchTest, NoLegalMoveGivesNoLines) {
    // Black is mated: the queen on g7 gives check, is guarded by its king and covers g8 and h7.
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
        // A knight up: below a rook, but the look finds the lead holding.
        { "6k1/5ppp/8/8/8/8/5PPP/1N4K1 w - - 0 1", true },
        { "6k1/5ppp/8/8/8/8/5PPP/1N4K1 b - - 0 1", false },
        // A knight and three pawns against a rook: the knight's check that
        // forks king and rook is beyond the quiescence search but not the
        // look.
        { "r3k3/8/8/3N4/8/8/5PPP/6K1 w - - 0 1", true },
        // A pawn up, or the material even: the level keeps its choice.
        { "6k1/5ppp/8/8/8/8/4PPPP/6K1 w - - 0 1", false },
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
        EXPECT_EQ(stop_flag, 0) << c.fen;
    }
}

TEST_F(ConvertTest, TheLookLeavesTheGamesTableAlone) {
    // The look searches thousands of nodes on a table of its own: the
    // game's table, empty before, is empty after, and the verdict is the
    // same whatever the game's table holds.
    Position pos = LoadOrFail("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    HashEntry* table = hash_table;
    int entries = hash_entries, mask = hash_mask;
    node_count = 0;
    EXPECT_FALSE(LevelConverts(pos));
    EXPECT_GT(node_count, POLL_INTERVAL);
    EXPECT_LE(node_count, CONVERT_LOOK_NODES + POLL_INTERVAL);
    EXPECT_EQ(hash_table, table);
    EXPECT_EQ(hash_entries, entries);
    EXPECT_EQ(hash_mask, mask);
    EXPECT_EQ(level_node_limit, 0);
    int used = 0;
    for (int i = 0; i < hash_entries; i++)
        used += hash_table[i].key != 0;
    EXPECT_EQ(used, 0);

    Move pv[PV_SIZE];
    AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 7, pv, 1);
    EXPECT_FALSE(LevelConverts(pos));

    // Nor does the go command's depth or nodes end it; both stay set.
    HashClear();
    depth_limit = 1;
    node_limit = 100;
    node_count = 0;
    EXPECT_FALSE(LevelConverts(pos));
    EXPECT_GT(node_count, POLL_INTERVAL);
    EXPECT_EQ(depth_limit, 1);
    EXPECT_EQ(node_limit, 100);
    node_limit = 0;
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

TEST_F(ConvertTest, AConvertedGameIsPlayedOnAboveTheLowerBound) {
    // Two pawns up the look scores above CONVERT_LOOK_SCORE, one pawn up
    // (after b2b4 b8b4) between CONVERT_KEEP_SCORE and it, the pawns even
    // (after g2g4 b4g4) below both. At 800, which searches one ply, a
    // converting move is searched to the go command's depth 4.
    const std::string x = "position fen 1r4k1/5ppp/8/8/8/8/PP3PPP/R5K1 w - - 0 1";
    const std::string one_up = x + " moves b2b4 b8b4";
    Position pos = LoadOrFail("1r4k1/5ppp/8/8/8/8/PP3PPP/R5K1 w - - 0 1");
    ASSERT_TRUE(LevelConverts(pos, CONVERT_LOOK_SCORE + 50));
    pos = LoadOrFail("6k1/5ppp/8/8/1r6/8/P4PPP/R5K1 w - - 0 2");
    ASSERT_FALSE(LevelConverts(pos));
    ASSERT_TRUE(LevelConverts(pos, CONVERT_KEEP_SCORE));
    pos = LoadOrFail("5k2/5ppp/8/8/6r1/8/P4P1P/R4K2 w - - 0 4");
    ASSERT_FALSE(LevelConverts(pos, CONVERT_KEEP_SCORE));

    // Each run starts a new game: position commands, each followed by a go
    // and whether it converted, and other commands. The same commands give
    // the same verdicts however often they are given.
    const std::vector<std::vector<std::pair<std::string, bool>>> runs = {
        // Converted from two pawns up, it plays on one pawn up, and stops
        // once the lead is gone.
        { { x, true }, { one_up, true }, { one_up + " g1f1 g8f8", true },
          { one_up + " g1f1 g8f8 g2g4 b4g4", false }, { one_up + " g1f1 g8f8", false } },
        // Never converted in this game, one pawn up is not enough.
        { { one_up, false }, { one_up + " g1f1 g8f8", false } },
        // A new game forgets it.
        { { x, true }, { "ucinewgame", false }, { one_up, false } },
        // So does a position that does not continue the last one: the same
        // position from its FEN, or another line from the same start.
        { { x, true }, { "position fen 6k1/5ppp/8/8/1r6/8/P4PPP/R5K1 w - - 0 2", false } },
        { { x, true }, { x + " moves b2b3 g8f8", true }, { one_up, false } },
        // The same command again continues it.
        { { x, true }, { one_up, true }, { one_up, true } },
    };
    for (int again = 0; again < 2; again++) {
        for (size_t r = 0; r < runs.size(); r++) {
            ExecuteCommand(pos, "ucinewgame");
            ExecuteCommand(pos, "setoption name UCI_LimitStrength value true");
            ExecuteCommand(pos, "setoption name UCI_Elo value 800");
            for (const auto& step : runs[r]) {
                ExecuteCommand(pos, step.first.c_str());
                if (step.first.rfind("position", 0) != 0)
                    continue;
                ExecuteCommand(pos, "go depth 4");
                EXPECT_EQ(iteration_depth, step.second ? 4 : 1) << "run " << r << ": " << step.first;
            }
        }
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

TEST_F(ConvertTest, AWonMiddlegameIsPlayedOnAsTheEngineDoes) {
    // Stockfish judges white five pawns ahead; the quiescence score is only
    // about 150, but the look sees more than 200. At every seed the lowest
    // level then plays the engine's own move, stockfish's too: b3b6, where
    // its own shallow search chose among g2g4 and other slower moves.
    Position pos = LoadOrFail("2r2rk1/6p1/1p6/p1p1qP2/P1Pp4/1Q1P4/1P4PR/K6R w - - 4 31");
    Move pv[PV_SIZE];
    EXPECT_LT(AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 0, pv, 0), CONVERT_SCORE);
    EXPECT_TRUE(LevelConverts(pos));
    for (int game = 0; game < 4; game++) {
        new_game_count = game;
        HashClear();
        EXPECT_EQ(MoveText(DriverMove(pos, ELO_MIN)), "b3b6") << game;
    }
}

TEST_F(ConvertTest, OnAClockAConvertingLevelThinksAsTheEngine) {
    // With a clock the converting level has the engine's own time and no
    // node budget: here the depth ends it, past CONVERT_NODES. A level that
    // does not convert has its share of the time.
    Position won = LoadOrFail("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    time_limited = 1;
    time_budget = 1000000000;
    limit_strength = 1;
    strength_elo = ELO_MIN;
    depth_limit = 16;
    go_hash = TextHash(" wtime 1000000000 depth 16");
    RunIterations(won);
    EXPECT_EQ(iteration_depth, 16);
    EXPECT_GT(node_count, CONVERT_NODES);
    EXPECT_EQ(time_budget, 1000000000);

    Position even = LoadOrFail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    RunIterations(even);
    EXPECT_EQ(time_budget, 1000000000LL * LevelForElo(ELO_MIN).time_percent / 100);
    time_limited = 0;
}

}  // namespace
