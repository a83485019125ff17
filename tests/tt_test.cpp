// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table: sizes, the cut-off rules of a probe, mate-score
// storage, the move kept on store, clearing.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include "search/tt.h"

namespace {

// A small table per test, released afterwards.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override { HashResize(1); }
    void TearDown() override { HashRelease(); }
    static const HashEntry& SlotOf(Key key) { return hash_table[key & (Key)hash_mask]; }
};

TEST(HashLayout, EntryIsSixteenBytes) {
    EXPECT_EQ(sizeof(HashEntry), 16u);
    EXPECT_EQ(offsetof(HashEntry, key), 0u);
    EXPECT_EQ(offsetof(HashEntry, move), 8u);
    EXPECT_EQ(offsetof(HashEntry, score), 12u);
    EXPECT_EQ(offsetof(HashEntry, bound), 14u);
    EXPECT_EQ(offsetof(HashEntry, depth), 15u);
}

TEST(HashSize, EntriesForSize) {
    struct Case {
        int size_mb, entries;
    } cases[] = {
        { 0, 1 },           { 1, 65536 },        { 2, 131072 },       { 3, 131072 },
        { 8, 524288 },      { 100, 4194304 },    { 1024, 67108864 },  { 2048, 134217728 },
        { 4095, 134217728 }, { 4096, 268435456 },
        // Beyond the option's range: counted as its maximum.
        { 4097, 268435456 }, { 100000, 268435456 }, { 2147483647, 268435456 },
        { -1, 1 },          { -2147483647 - 1, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashEntriesFor(c.size_mb), c.entries) << c.size_mb << " MB";
}

TEST(HashSize, ResizeAllocatesAnEmptyTable) {
    struct Case {
        int size_mb, entries;
    } cases[] = { { 0, 1 }, { 1, 65536 }, { 3, 131072 }, { 8, 524288 } };
    for (const Case& c : cases) {
        EXPECT_EQ(HashResize(c.size_mb), c.entries) << c.size_mb << " MB";
        EXPECT_EQ(hash_entries, c.entries);
        EXPECT_EQ(hash_mask, c.entries - 1);
        ASSERT_NE(hash_table, nullptr);
        static const HashEntry empty = {};
        for (int i = 0; i < c.entries; i++)
            ASSERT_EQ(memcmp(&hash_table[i], &empty, sizeof empty), 0) << "entry " << i;
        // The last slot is usable.
        Key key = 0xABCDEF0000000000ULL | (Key)(c.entries - 1);
        HashStore(key, 1234, 55, BOUND_EXACT, 4, 0);
        Move move;
        int score;
        EXPECT_TRUE(HashProbe(key, 4, -100, 100, 0, move, score));
        EXPECT_EQ(move, 1234);
        EXPECT_EQ(score, 55);
        HashRelease();
    }
}

// A zero-size table has one slot that every key shares.
TEST(HashSize, OneEntryTableWorks) {
    ASSERT_EQ(HashResize(0), 1);
    HashStore(0x1111, 77, 10, BOUND_EXACT, 3, 0);
    Move move;
    int score;
    EXPECT_TRUE(HashProbe(0x1111, 3, -50, 50, 0, move, score));
    EXPECT_EQ(move, 77);
    HashStore(0x2222, 88, 20, BOUND_EXACT, 3, 0);
    EXPECT_FALSE(HashProbe(0x1111, 3, -50, 50, 0, move, score));
    EXPECT_EQ(move, 0);
    EXPECT_TRUE(HashProbe(0x2222, 3, -50, 50, 0, move, score));
    EXPECT_EQ(move, 88);
    EXPECT_EQ(score, 20);
    HashRelease();
}

TEST_F(TableTest, ProbeCutRules) {
    struct Case {
        int bound, stored_score, stored_depth;
        int depth, alpha, beta;
        bool cut;
    } cases[] = {
        // Upper bound: cuts when alpha >= score.
        { BOUND_UPPER, 10, 5, 5, 10, 20, true },
        { BOUND_UPPER, 10, 5, 5, 9, 20, false },
        { BOUND_UPPER, 10, 5, 5, 11, 20, true },
        { BOUND_UPPER, -300, 5, 5, -400, -299, false },
        // Lower bound: cuts when score >= beta.
        { BOUND_LOWER, 50, 5, 5, 0, 50, true },
        { BOUND_LOWER, 50, 5, 5, 0, 51, false },
        { BOUND_LOWER, 50, 5, 5, 0, 49, true },
        // Exact: always, inside the window or not.
        { BOUND_EXACT, 0, 5, 5, -10, 10, true },
        { BOUND_EXACT, 500, 5, 5, -10, 10, true },
        { BOUND_EXACT, -500, 5, 5, -10, 10, true },
        // Depth: the entry must be at least as deep as asked.
        { BOUND_EXACT, 0, 4, 5, -10, 10, false },
        { BOUND_EXACT, 0, 6, 5, -10, 10, true },
        { BOUND_LOWER, 50, 4, 5, 0, 40, false },
        { BOUND_UPPER, 10, 4, 5, 20, 30, false },
        { BOUND_EXACT, 0, 0, 0, -10, 10, true },
        { BOUND_EXACT, 0, -1, 0, -10, 10, false },
        // An unset bound never cuts.
        { BOUND_NONE, 0, 5, 1, -10, 10, false },
        { BOUND_NONE, 0, 5, 1, 100, -100, false },
    };
    const Key key = 0x0123456789ABCDEFULL;
    for (const Case& c : cases) {
        HashStore(key, 4484, c.stored_score, c.bound, c.stored_depth, 0);
        Move move = -1;
        int score = 12345;
        bool cut = HashProbe(key, c.depth, c.alpha, c.beta, 0, move, score);
        EXPECT_EQ(cut, c.cut) << "bound " << c.bound << " score " << c.stored_score << " depth "
                              << c.stored_depth << " probe depth " << c.depth << " window ("
                              << c.alpha << ", " << c.beta << ")";
        // The move comes with every matching entry, cut or not.
        EXPECT_EQ(move, 4484);
        if (cut)
            EXPECT_EQ(score, c.stored_score);
    }
    // Another key in the same slot: no move, no cut.
    Key other = key ^ ((Key)1 << 60);
    Move move = -1;
    int score;
    EXPECT_FALSE(HashProbe(other, 0, -10, 10, 0, move, score));
    EXPECT_EQ(move, 0);
}

// An empty entry has key 0 and bound 0: a probe of key 0 matches it but
// neither cuts nor yields a move.
TEST_F(TableTest, EmptyEntryWithMatchingKeyNeverCuts) {
    Move move = -1;
    int score;
    EXPECT_FALSE(HashProbe(0, 0, 100, -100, 0, move, score));
    EXPECT_EQ(move, 0);
}

TEST_F(TableTest, MateScoresCountFromTheStoringNode) {
    struct Case {
        int score, store_ply, stored, probe_ply, read;
    } cases[] = {
        { 31990, 3, 31993, 5, 31988 },
        { -31990, 3, -31993, 5, -31988 },
        { 31935, 3, 31935, 5, 31935 },
        { -31935, 3, -31935, 5, -31935 },
        { 31936, 3, 31939, 3, 31936 },
        { -31936, 3, -31939, 3, -31936 },
        { 31999, 1, 32000, 0, 32000 },
        { -31998, 2, -32000, 2, -31998 },
        { 0, 10, 0, 20, 0 },
        { 700, 10, 700, 20, 700 },
    };
    const Key key = 0xFEEDFACE12345678ULL;
    for (const Case& c : cases) {
        HashStore(key, 0, c.score, BOUND_EXACT, 1, c.store_ply);
        EXPECT_EQ(SlotOf(key).score, c.stored) << c.score << " at ply " << c.store_ply;
        Move move;
        int score = 0;
        ASSERT_TRUE(HashProbe(key, 1, -INT16_MAX, INT16_MAX, c.probe_ply, move, score));
        EXPECT_EQ(score, c.read) << c.score << " read at ply " << c.probe_ply;
    }
}

// The window tests compare the stored, node-relative score.
TEST_F(TableTest, BoundsCompareTheStoredScore) {
    const Key key = 0x5555;
    HashStore(key, 0, 31990, BOUND_LOWER, 2, 3);  // stored 31993
    Move move;
    int score;
    EXPECT_TRUE(HashProbe(key, 2, 0, 31993, 5, move, score));
    EXPECT_EQ(score, 31988);
    EXPECT_FALSE(HashProbe(key, 2, 0, 31994, 5, move, score));
}

TEST_F(TableTest, StoringMoveZero) {
    const Key a = 0x10000, b = 0x20000;  // the same slot in a 1 MB table
    ASSERT_EQ(a & (Key)hash_mask, b & (Key)hash_mask);
    HashStore(a, 4484, 5, BOUND_EXACT, 3, 0);
    // The same position without a move keeps the move.
    HashStore(a, 0, -7, BOUND_UPPER, 4, 0);
    EXPECT_EQ(SlotOf(a).move, 4484);
    EXPECT_EQ(SlotOf(a).score, -7);
    EXPECT_EQ(SlotOf(a).bound, BOUND_UPPER);
    EXPECT_EQ(SlotOf(a).depth, 4);
    // A new move replaces it.
    HashStore(a, 4228, 0, BOUND_LOWER, 1, 0);
    EXPECT_EQ(SlotOf(a).move, 4228);
    // Another position without a move clears it.
    HashStore(b, 0, 0, BOUND_UPPER, 1, 0);
    EXPECT_EQ(SlotOf(b).key, b);
    EXPECT_EQ(SlotOf(b).move, 0);
    Move move = -1;
    int score;
    EXPECT_FALSE(HashProbe(a, 0, -10, 10, 0, move, score));
    EXPECT_EQ(move, 0);
}

// Every store overwrites, whatever the depth or bound of the old entry.
TEST_F(TableTest, AlwaysReplace) {
    const Key a = 0x30000, b = 0x40000;
    HashStore(a, 100, 1, BOUND_EXACT, 20, 0);
    HashStore(b, 200, 2, BOUND_UPPER, 1, 0);
    Move move;
    int score;
    EXPECT_FALSE(HashProbe(a, 0, -10, 10, 0, move, score));
    EXPECT_TRUE(HashProbe(b, 1, 5, 10, 0, move, score));
    EXPECT_EQ(move, 200);
    HashStore(b, 300, 3, BOUND_EXACT, 0, 0);
    EXPECT_FALSE(HashProbe(b, 1, -10, 10, 0, move, score));
    EXPECT_EQ(move, 300);
}

TEST_F(TableTest, ClearEmptiesEveryEntryAndKeepsTheSize) {
    for (Key k = 1; k < 3000; k++)
        HashStore(k * 0x9E3779B97F4A7C15ULL, (Move)k, (int)k, BOUND_EXACT, 5, 0);
    HashClear();
    EXPECT_EQ(hash_entries, 65536);
    static const HashEntry empty = {};
    for (int i = 0; i < hash_entries; i++)
        ASSERT_EQ(memcmp(&hash_table[i], &empty, sizeof empty), 0) << "entry " << i;
    for (Key k = 1; k < 3000; k++) {
        Move move = -1;
        int score;
        EXPECT_FALSE(HashProbe(k * 0x9E3779B97F4A7C15ULL, 0, -10, 10, 0, move, score));
        EXPECT_EQ(move, 0);
    }
}

}  // namespace
