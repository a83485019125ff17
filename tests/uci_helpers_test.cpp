// SPDX-License-Identifier: GPL-3.0-or-later
// The small helpers of the protocol front end: the word splitter, word
// joining, decimal conversion, the time budget, the clock words of go, and
// move text in both directions.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "search/tt.h"
#include "test_util.h"
#include "uci/budget.h"
#include "uci/commands.h"
#include "uci/control.h"
#include "uci/loop.h"

namespace {

const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";

// Every word ReadToken yields from text, up to the first empty one.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    char token[TOKEN_SIZE];
    for (int i = 0; i < 100; i++) {
        text = ReadToken(text, token);
        if (!token[0])
            break;
        words.push_back(token);
    }
    return words;
}

TEST(ReadToken, SplitsAtSpacesOnly) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        { "", {} },
        { "    ", {} },
        { "uci", { "uci" } },
        { "   uci", { "uci" } },
        { "go  wtime   100 ", { "go", "wtime", "100" } },
        { "go\tponder", { "go\tponder" } },
        { "uci\r", { "uci\r" } },
        { "isready \r", { "isready", "\r" } },
        { "a\nb c", { "a\nb", "c" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(c.text), c.words) << "'" << c.text << "'";
}

TEST(ReadToken, RestStartsAtTheCharacterAfterTheWord) {
    const char* text = "  position startpos";
    char token[TOKEN_SIZE];
    const char* rest = ReadToken(text, token);
    EXPECT_STREQ(token, "position");
    EXPECT_EQ(rest, text + 10);
    rest = ReadToken(rest, token);
    EXPECT_STREQ(token, "startpos");
    EXPECT_EQ(*rest, '\0');
    // At the end it goes on yielding empty words.
    for (int i = 0; i < 3; i++) {
        strcpy(token, "junk");
        rest = ReadToken(rest, token);
        EXPECT_STREQ(token, "");
        EXPECT_EQ(*rest, '\0');
    }
}

TEST(ReadToken, LongWordsAreCut) {
    struct Case {
        size_t length;
    } cases[] = { { 78 }, { 79 }, { 80 }, { 81 }, { 200 }, { 5000 } };
    for (const Case& c : cases) {
        std::string word;
        for (size_t i = 0; i < c.length; i++)
            word += (char)('a' + i % 26);
        std::string text = word + " next";
        char token[TOKEN_SIZE + 16];
        memset(token, 'X', sizeof token);
        const char* rest = ReadToken(text.c_str(), token);
        size_t kept = c.length < 79 ? c.length : 79;
        EXPECT_EQ(std::string(token), word.substr(0, kept)) << c.length;
        // Nothing is written past the buffer.
        for (size_t i = TOKEN_SIZE; i < sizeof token; i++)
            EXPECT_EQ(token[i], 'X') << c.length;
        // The rest of the long word is skipped, not read as another word.
        EXPECT_EQ(rest, text.c_str() + c.length) << c.length;
        rest = ReadToken(rest, token);
        EXPECT_STREQ(token, "next") << c.length;
    }
}

TEST(AppendWord, JoinsWithOneSpaceAndCuts) {
    const std::string s77(77, 'a'), s78(78, 'a'), s79(79, 'a');
    struct Case {
        std::string text, word, result;
    } cases[] = {
        { "", "Clear", "Clear" },
        { "Clear", "Hash", "Clear Hash" },
        { "a b", "c", "a b c" },
        { "x", "", "x " },
        { s77, "xyz", s77 + " x" },
        { s78, "xyz", s78 + " " },
        { s79, "xyz", s79 },
        { "", std::string(100, 'w'), std::string(79, 'w') },
    };
    for (const Case& c : cases) {
        char text[TOKEN_SIZE + 8];
        memset(text, 'X', sizeof text);
        strcpy(text, c.text.c_str());
        AppendWord(text, TOKEN_SIZE, c.word.c_str());
        EXPECT_EQ(std::string(text), c.result) << "'" << c.text << "' + '" << c.word << "'";
        for (size_t i = TOKEN_SIZE; i < sizeof text; i++)
            EXPECT_EQ(text[i], 'X');
    }
}

TEST(ParseNumber, DecimalConversion) {
    struct Case {
        const char* text;
        int64_t number;
        int as_int;
    } cases[] = {
        { "0", 0, 0 },
        { "123", 123, 123 },
        { "-45", -45, -45 },
        { "+7", 7, 7 },
        { "", 0, 0 },
        { "abc", 0, 0 },
        { "-", 0, 0 },
        { "+", 0, 0 },
        { "--5", 0, 0 },
        { "- 5", 0, 0 },
        { "12abc", 12, 12 },
        { "3.9", 3, 3 },
        { "0x10", 0, 0 },
        { "1 2", 1, 1 },
        { "  42", 42, 42 },
        { "\t\n 42", 42, 42 },
        { "007", 7, 7 },
        { "2147483647", 2147483647, 2147483647 },
        { "2147483648", 2147483648LL, INT32_MAX },
        { "-2147483648", -2147483648LL, INT32_MIN },
        { "-2147483649", -2147483649LL, INT32_MIN },
        { "99999999999", 99999999999LL, INT32_MAX },
        { "-99999999999", -99999999999LL, INT32_MIN },
        { "9223372036854775807", INT64_MAX, INT32_MAX },
        { "9223372036854775808", INT64_MAX, INT32_MAX },
        { "99999999999999999999999", INT64_MAX, INT32_MAX },
        { "-99999999999999999999999", INT64_MIN, INT32_MIN },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.number) << "'" << c.text << "'";
        EXPECT_EQ(ParseInt(c.text), c.as_int) << "'" << c.text << "'";
    }
}

TEST(ComputeBudget, Examples) {
    struct Case {
        int time, increment, moves_to_go;
        int64_t budget;
    } cases[] = {
        { 60000, 0, 0, 1900 },
        { 60000, 1000, 0, 2866 },
        { 180000, 3000, 0, 8600 },
        { 60000, 0, 10, 5700 },
        { 60000, 0, 1, 57000 },
        { 300000, 2000, 40, 9075 },
        // 95 % of the clock would be 950; the increment is more than four
        // times what is above the reserve, so the budget is a quarter of
        // that (see the low clocks below).
        { 1000, 5000, 0, 237 },
        { 10, 0, 0, 0 },
        { 30000, 0, 0, 950 },
        { 0, 0, 0, 0 },
        { 0, 1000, 0, 0 },
        // Low clocks, where the 50 ms kept back for the way to the GUI
        // bite: the budget is at most the clock less 50 ms, and never
        // below 0. Without an increment a thirtieth of the clock stays
        // under that.
        { 25, 0, 0, 0 },
        { 100, 0, 0, 3 },
        { 400, 0, 0, 12 },
        { 1000, 0, 0, 31 },
        // 1 s + 0.1 s, near its end. Below four increments above the
        // reserve (450 ms) a move takes a quarter of what is above it,
        // less than the increment, so the clock settles where that and
        // what a move costs beyond its budget make one increment, well
        // above the reserve. The spread increments would give 101 at
        // 150 ms and 110 at 450 ms; from there on they stay below the
        // other limits.
        { 10, 100, 0, 0 },
        { 25, 100, 0, 0 },
        { 100, 100, 0, 12 },
        { 150, 100, 0, 25 },
        { 400, 100, 0, 87 },
        { 449, 100, 0, 99 },
        { 450, 100, 0, 110 },
        { 1000, 100, 0, 128 },
        // 2 s + 20 ms: where spending the whole increment kept the clock
        // near 70 ms, a move now spends 5 ms there; a clock near 100 ms
        // pays for a whole move of 13 ms and what it costs beyond that.
        { 70, 20, 0, 5 },
        { 102, 20, 0, 13 },
        { 130, 20, 0, 23 },
        { 2000, 20, 0, 82 },
        // One move to go, or a large increment, leave 95 % of the clock;
        // below 1000 ms that is more than the clock less 50 ms.
        { 10, 0, 1, 0 },
        { 25, 0, 1, 0 },
        { 100, 0, 1, 50 },
        { 300, 0, 1, 250 },
        { 400, 0, 1, 350 },
        { 1000, 0, 1, 950 },
        // With an increment, a quarter of what is above the reserve once
        // that is less than four increments.
        { 100, 5000, 0, 12 },
        { 400, 5000, 0, 87 },
        { 400, 100, 1, 87 },
        { 60000, 1000, 1, 57000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeBudget(c.time, c.increment, c.moves_to_go), c.budget)
            << c.time << " " << c.increment << " " << c.moves_to_go;
}

// Whatever the words say, the budget never exceeds 95 % of the clock nor
// the clock less the 50 ms kept back, and it is never negative: a clock
// at or below 50 ms gives a budget of 0. Less than four increments above
// the reserve, it is at most a quarter of what is above it.
TEST(ComputeBudget, NeverAboveNinetyFivePercent) {
    const int values[] = { INT32_MIN, -100000, -1, 0, 1, 29, 30, 50, 51, 99, 1000, 60000,
                           INT32_MAX };
    for (int time : values)
        for (int increment : values)
            for (int moves_to_go : values) {
                int64_t budget = ComputeBudget(time, increment, moves_to_go);
                int64_t cap = time > 0 ? (int64_t)time * 95 / 100 : 0;
                EXPECT_LE(budget, cap) << time << " " << increment << " " << moves_to_go;
                EXPECT_GE(budget, 0) << time << " " << increment << " " << moves_to_go;
                if (time <= 50)
                    EXPECT_EQ(budget, 0) << time << " " << increment << " " << moves_to_go;
                else
                    EXPECT_LE(budget, (int64_t)time - 50)
                        << time << " " << increment << " " << moves_to_go;
                // Down to its last increments the clock is spent a quarter
                // of what is above the reserve at a time.
                if (increment > 0 && time > 50 && (int64_t)time - 50 < (int64_t)increment * 4)
                    EXPECT_LE(budget, ((int64_t)time - 50) / 4)
                        << time << " " << increment << " " << moves_to_go;
            }
    EXPECT_EQ(ComputeBudget(INT32_MAX, 0, 1), (int64_t)INT32_MAX * 95 / 100);
    // A clock below one increment: a quarter of what is above the reserve.
    EXPECT_EQ(ComputeBudget(INT32_MAX, INT32_MAX, INT32_MAX), ((int64_t)INT32_MAX - 50) / 4);
    EXPECT_EQ(ComputeBudget(51, 0, 1), 1);
    EXPECT_EQ(ComputeBudget(-1000, 0, 0), 0);
}

// Only the clock of the side to move counts. Each command starts with a
// depth limit so that the search it starts ends at once.
TEST(HandleGo, ClockOfTheSideToMove) {
    struct Case {
        const char* fen;
        const char* words;
        int time_limited;
        int64_t budget;
    } cases[] = {
        { START_FEN, "wtime 60000", 1, 1900 },
        { START_FEN, "wtime 60000 winc 1000", 1, 2866 },
        { START_FEN, "btime 60000 binc 1000 wtime 30000", 1, 950 },
        { START_FEN, "wtime 60000 movestogo 10", 1, 5700 },
        // Less than four increments above the 50 ms reserve: a quarter
        // of what is above it.
        { START_FEN, "wtime 100 winc 100", 1, 12 },
        { AFTER_E4, "wtime 600000 btime 1000", 1, 31 },
        { START_FEN, "btime 60000", 0, -1 },
        { START_FEN, "movestogo 10", 0, -1 },
        { START_FEN, "wtime", 1, 0 },
        { START_FEN, "movetime 1000", 0, -1 },
        { AFTER_E4, "wtime 60000 winc 1000", 0, -1 },
        { AFTER_E4, "wtime 60000 btime 30000", 1, 950 },
        { AFTER_E4, "btime 60000 binc 1000 winc 5000", 1, 2866 },
        // A clock word of the other side leaves its value to be read as a
        // word: here the value "btime" is then recognised.
        { AFTER_E4, "wtime btime 6000", 1, 190 },
    };
    EnsureTables();
    HashResize(1);
    input_polling = 0;
    uci_output = 0;
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        Position before;
        memcpy(&before, &pos, sizeof pos);
        time_budget = -1;
        std::string words = std::string(" depth 1 ") + c.words;
        HandleGo(pos, words.c_str());
        EXPECT_EQ(time_limited, c.time_limited) << c.fen << ": " << c.words;
        EXPECT_EQ(time_budget, c.budget) << c.fen << ": " << c.words;
        EXPECT_EQ(pondering, 0);
        // The search leaves the position as it found it.
        EXPECT_TRUE(SamePosition(pos, before)) << c.words;
    }
    input_polling = 1;
    uci_output = 1;
    HashRelease();
}

// ---------------------------------------------------------------------------
// Move text

class MoveTextTest : public TablesTest {};

TEST_F(MoveTextTest, TextToMoveFindsTheKind) {
    const char* promo = "k7/4P3/8/8/8/8/8/4K3 w - -";
    struct Case {
        const char* fen;
        const char* word;
        Move move;
    } cases[] = {
        { START_FEN, "e2e4", EncodeMove(E2, E4, MOVE_DOUBLE) },
        { START_FEN, "e2e3", EncodeMove(E2, E3, MOVE_NORMAL) },
        { START_FEN, "g1f3", EncodeMove(G1, F3, MOVE_NORMAL) },
        { "k7/8/8/8/8/8/4R3/4K3 w - -", "e2e4", EncodeMove(E2, E4, MOVE_NORMAL) },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 4484 },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", 4228 },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", 8124 },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", 7868 },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", EncodeMove(E1, F1, MOVE_NORMAL) },
        // A rook moving two files is no castling.
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1f1", EncodeMove(H1, F1, MOVE_NORMAL) },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", EncodeMove(E5, D6, MOVE_EP) },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - -", "e5d6", EncodeMove(E5, D6, MOVE_NORMAL) },
        { promo, "e7e8q", EncodeMove(E7, E8, MOVE_PROMO_Q) },
        { promo, "e7e8r", EncodeMove(E7, E8, MOVE_PROMO_R) },
        { promo, "e7e8b", EncodeMove(E7, E8, MOVE_PROMO_B) },
        { promo, "e7e8n", EncodeMove(E7, E8, MOVE_PROMO_N) },
        { promo, "e7d8q", EncodeMove(E7, D8, MOVE_PROMO_Q) },
        { promo, "e7e8Q", EncodeMove(E7, E8, MOVE_NORMAL) },
        { promo, "e7e8", EncodeMove(E7, E8, MOVE_NORMAL) },
        // A promotion letter after a piece move is ignored.
        { promo, "e1e2q", EncodeMove(E1, E2, MOVE_NORMAL) },
        // An empty from-square gives a plain move.
        { START_FEN, "e4e5", EncodeMove(E4, E5, MOVE_NORMAL) },
    };
    EXPECT_EQ(MOVE_PROMO_Q, 7);
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        EXPECT_EQ(TextToMove(pos, c.word), c.move) << c.fen << ": " << c.word;
    }
}

TEST(MoveText, MoveToText) {
    struct Case {
        Move move;
        const char* text;
    } cases[] = {
        { EncodeMove(E7, E8, MOVE_PROMO_N), "e7e8n" },
        { EncodeMove(E7, E8, MOVE_PROMO_B), "e7e8b" },
        { EncodeMove(E7, E8, MOVE_PROMO_R), "e7e8r" },
        { EncodeMove(B2, A1, MOVE_PROMO_Q), "b2a1q" },
        { 4484, "e1g1" },
        { 7868, "e8c8" },
        { EncodeMove(E5, D6, MOVE_EP), "e5d6" },
        { EncodeMove(E2, E4, MOVE_DOUBLE), "e2e4" },
        { EncodeMove(H8, A1, MOVE_NORMAL), "h8a1" },
        { 0, "a1a1" },
    };
    for (const Case& c : cases) {
        char text[MOVE_TEXT_SIZE + 4];
        memset(text, 'X', sizeof text);
        MoveToText(c.move, text);
        EXPECT_STREQ(text, c.text) << c.move;
        EXPECT_EQ(text[MOVE_TEXT_SIZE], 'X');
    }
}

TEST(MoveText, PvToText) {
    char text[PV_TEXT_SIZE];
    Move empty[] = { 0 };
    PvToText(empty, text);
    EXPECT_STREQ(text, "");

    Move pv[] = { EncodeMove(E2, E4, MOVE_DOUBLE), EncodeMove(E7, E5, MOVE_DOUBLE), 0 };
    PvToText(pv, text);
    EXPECT_STREQ(text, "e2e4 e7e5 ");

    Move promo[] = { EncodeMove(A7, A8, MOVE_PROMO_Q), 4484, 0, EncodeMove(B1, C3, 0) };
    PvToText(promo, text);
    EXPECT_STREQ(text, "a7a8q e1g1 ");

    // The longest line: 63 promotions fit the buffer.
    Move longest[MAX_PLY + 1];
    for (int i = 0; i < MAX_PLY; i++)
        longest[i] = EncodeMove(A7, A8, MOVE_PROMO_Q);
    longest[MAX_PLY] = 0;
    PvToText(longest, text);
    EXPECT_EQ(strlen(text), 63u * 6);
}

TEST(MoveText, IsMoveText) {
    struct Case {
        const char* word;
        bool ok;
    } cases[] = {
        { "e2e4", true },   { "e7e8q", true },  { "a1h8", true },  { "h8a1n", true },
        { "e7e8Q", true },  // the form only: the letter is read (and ignored) later
        { "0000", false },  { "", false },      { "e2", false },   { "e2e", false },
        { "e2e9", false },  { "i2e4", false },  { "e0e4", false }, { "E2E4", false },
        { "e2e4qq", false }, { "e2-e4", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMoveText(c.word), c.ok) << "'" << c.word << "'";
}

}  // namespace
