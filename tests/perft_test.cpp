// SPDX-License-Identifier: GPL-3.0-or-later
// Perft: counts of the legal move tree built from the engine's generators,
// MakeMove, the legality test on the mover's king and UnmakeMove, against the
// published counts; and the perft tool's command-line contract.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/movegen.h"
#include "test_util.h"
#include "uci/movetext.h"

namespace {

Position LoadOrDie(const std::string& fen) { return LoadOrFail(fen.c_str()); }

// Captures come first, then quiets, because GenQuiets writes on from the end that GenCaptures
// returns. The list may hold moves that leave the mover's own king attacked, so callers make each
// move and test InCheck before counting it.
std::vector<Move> PseudoLegal(const Position& pos) {
    // Both generators fill this one array, hence room for two lists.
    Move list[2 * MOVE_LIST_SIZE];
    Move* end = GenQuiets(pos, GenCaptures(pos, list));
    return std::vector<Move>(list, end);
}

// Counts the leaves of the legal tree by plain recursion. Every leaf move is really made and
// tested, with no shortcut at the last ply, so the result can serve as a reference for the tool.
// The position is back in its starting state on return, which lets callers reuse it for the next
// depth.
int64_t Perft(Position& pos, int depth) {
    if (depth == 0)
        return 1;
    Move list[2 * MOVE_LIST_SIZE];
    Move* end = GenQuiets(pos, GenCaptures(pos, list));
    // Read before MakeMove, which passes the turn: the legality test must look at the king of the
    // side that moved, not of the side now to move.
    int us = pos.side;
    int64_t nodes = 0;
    for (Move* m = list; m < end; m++) {
        UndoInfo undo;
        MakeMove(pos, *m, undo);
        if (!InCheck(pos, us))
            nodes += Perft(pos, depth - 1);
        // Runs for illegal moves too. The rest of the list was generated for the position before
        // the move, so skipping the undo would play those moves on the wrong board.
        UnmakeMove(pos, *m, undo);
    }
    return nodes;
}

const char* const START =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* const KIWIPETE =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
const char* const ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
const char* const PROMOTIONS =
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -";
const char* const CHECKS = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -";
const char* const QUIET_MIDDLEGAME =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -";

struct PerftCase {
    const char* name;
    const char* fen;
    // The length also sets how deep the tests go: counts[d - 1] belongs to depth d, so Endgame's
    // 2812 at index 2 is depth 3.
    std::vector<int64_t> counts;  // depth 1, 2, ...
};

const PerftCase kCases[] = {
    { "Start", START, { 20, 400, 8902, 197281, 4865609 } },
    { "Kiwipete", KIWIPETE, { 48, 2039, 97862, 4085603 } },
    { "Endgame", ENDGAME, { 14, 191, 2812, 43238, 674624 } },
    { "Promotions", PROMOTIONS, { 6, 264, 9467, 422333 } },
    { "Checks", CHECKS, { 44, 1486, 62379, 2103487 } },
    { "QuietMiddlegame", QUIET_MIDDLEGAME, { 46, 2079, 89890, 3894594 } },
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct. It has to stay in the same namespace as PerftCase.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.name; }

class PerftCounts : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftCounts, MatchesPublishedCounts) {
    const PerftCase& c = GetParam();
    Position pos = LoadOrDie(c.fen);
    // One position serves all depths, so an undo that left something behind could also show up as
    // a wrong count at a later depth.
    for (size_t d = 1; d <= c.counts.size(); d++)
        EXPECT_EQ(Perft(pos, (int)d), c.counts[d - 1]) << c.fen << " depth " << d;
}

// The colour-swapped position has the same tree.
TEST_P(PerftCounts, MirroredTwinGivesTheSameCounts) {
    const PerftCase& c = GetParam();
    std::string mirrored = MirrorFen(c.fen);
    Position pos = LoadOrDie(mirrored);
    for (size_t d = 1; d <= c.counts.size(); d++)
        EXPECT_EQ(Perft(pos, (int)d), c.counts[d - 1]) << mirrored << " depth " << d;
}

INSTANTIATE_TEST_SUITE_P(Standard, PerftCounts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PerftCase>& info) {
                             // Becomes the last part of the test's name, so names in the table
                             // must be unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// The mirror helper itself, checked on the well-known mirrored twin of the
// promotions position.
TEST(PerftMirror, MirrorsThePromotionsPosition) {
    // Ranks swap top to bottom while files stay, so White's R2Q1RK1 on rank 1 becomes r2q1rk1 on
    // rank 8. The side to move flips and the castling rights change case, kq to KQ.
    EXPECT_EQ(MirrorFen(PROMOTIONS),
              "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -");
    // The en passant square is mirrored by rank as well: e3 becomes e6, just as the pawns on d4
    // and e4 move to d5 and e5.
    EXPECT_EQ(MirrorFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3"), "4k3/8/8/3Pp3/8/8/8/4K3 w - e6");
}

// Every make leaves a consistent position (the incremental fields agree with
// a recount) and is undone bit for bit, at every node of a full tree.
int64_t CheckedWalk(Position& pos, int depth) {
    if (depth == 0)
        return 1;
    int64_t nodes = 0;
    int us = pos.side;
    for (Move m : PseudoLegal(pos)) {
        Position before = pos;
        UndoInfo undo;
        MakeMove(pos, m, undo);
        // Checked before the legality test, so moves that expose the king must leave consistent
        // fields too.
        EXPECT_TRUE(IsConsistent(pos)) << MoveText(m);
        if (!InCheck(pos, us))
            nodes += CheckedWalk(pos, depth - 1);
        UnmakeMove(pos, m, undo);
        EXPECT_TRUE(SamePosition(before, pos)) << MoveText(m);
        // Stops at the first failure, after the undo, so one fault does not print a message for
        // each remaining node. The count returned is then partial.
        if (::testing::Test::HasFailure())
            return nodes;
    }
    return nodes;
}

TEST(PerftWalk, EveryMoveIsUndoneExactly) {
    for (const char* fen : { KIWIPETE, PROMOTIONS, CHECKS, ENDGAME }) {
        Position pos = LoadOrDie(fen);
        CheckedWalk(pos, 3);
        ASSERT_FALSE(::testing::Test::HasFailure()) << fen;
    }
}

// The deep run (make perft-deep): the next depth of every position.
struct DeepCase {
    const char* name;
    const char* fen;
    int depth;
    int64_t count;
};

const DeepCase kDeepCases[] = {
    { "Start", START, 6, 119060324 },
    { "Kiwipete", KIWIPETE, 5, 193690690 },
    { "Endgame", ENDGAME, 6, 11030083 },
    { "Promotions", PROMOTIONS, 5, 15833292 },
    { "Checks", CHECKS, 5, 89941194 },
    { "QuietMiddlegame", QUIET_MIDDLEGAME, 5, 164075551 },
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class PerftDeep : public ::testing::TestWithParam<DeepCase> {};

// The DISABLED_ prefix makes GoogleTest skip these unless disabled tests are asked for, which
// keeps the large trees out of an ordinary run.
TEST_P(PerftDeep, DISABLED_NextDepth) {
    const DeepCase& c = GetParam();
    Position pos = LoadOrDie(c.fen);
    EXPECT_EQ(Perft(pos, c.depth), c.count) << c.fen << " depth " << c.depth;
}

INSTANTIATE_TEST_SUITE_P(Standard, PerftDeep, ::testing::ValuesIn(kDeepCases),
                         [](const ::testing::TestParamInfo<DeepCase>& info) {
                             return std::string(info.param.name);
                         });

// The perft tool, run as a program.
struct ToolRun {
    int status;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The arguments go to the shell as they stand, so the caller decides by quoting whether a FEN
// arrives as one word or several.
ToolRun RunTool(const std::string& args) {
    // Named after the test and the process: CTest runs tests side by side.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name becomes part of a file name. A parameterized test's name contains a slash,
    // which would point into another directory, so call this from plain tests.
    std::string stem = ::testing::TempDir() + "perft_" + test->name() + "_"
                       + std::to_string((long)getpid());
    std::string out = stem + ".out", err = stem + ".err";
    // Input comes from /dev/null, so the tool cannot wait on the terminal.
    std::string cmd = std::string("'") + PERFT_TOOL + "' " + args + " </dev/null >'" + out
                      + "' 2>'" + err + "'";
    int raw = system(cmd.c_str());
    ToolRun run;
    // The exit code is meaningful only after a normal exit; -1 matches neither of the statuses
    // expected below, 0 and 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    remove(out.c_str());
    remove(err.c_str());
    return run;
}

// A final newline adds no extra element, while a blank line in the middle gives an empty string.
// Tests that care about the last newline look at the raw text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        lines.push_back(line);
    return lines;
}

// One "<move>: <count>" line per legal root move, in the order the
// generators write the moves, then a blank line and the total.
TEST(PerftTool, DivideListsRootMovesInGenerationOrder) {
    ToolRun run = RunTool(std::string("3 '") + KIWIPETE + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    Position pos = LoadOrDie(KIWIPETE);
    std::vector<std::string> expected;
    for (Move m : PseudoLegal(pos)) {
        UndoInfo undo;
        int us = pos.side;
        MakeMove(pos, m, undo);
        if (!InCheck(pos, us)) {
            char text[MOVE_TEXT_SIZE];
            MoveToText(m, text);
            // The root move used one of the three plies, so two remain below it.
            expected.push_back(std::string(text) + ": " + std::to_string(Perft(pos, 2)));
        }
        UnmakeMove(pos, m, undo);
    }
    ASSERT_EQ(expected.size(), 48u);
    expected.push_back("");
    expected.push_back("Nodes searched: 97862");
    EXPECT_EQ(Lines(run.out), expected);
    EXPECT_EQ(run.out.back(), '\n');
}

// The tool counts its last ply without making the moves that cannot expose
// the king: every standard position, and its colour-swapped twin, at the
// depths above must give the published totals.
TEST(PerftTool, CountsTheStandardPositions) {
    for (const PerftCase& c : kCases) {
        for (const std::string& fen : { std::string(c.fen), MirrorFen(c.fen) }) {
            for (size_t d = 1; d <= c.counts.size(); d++) {
                ToolRun run = RunTool(std::to_string(d) + " '" + fen + "'");
                ASSERT_EQ(run.status, 0) << run.err;
                std::vector<std::string> lines = Lines(run.out);
                ASSERT_FALSE(lines.empty()) << fen;
                EXPECT_EQ(lines.back(), "Nodes searched: " + std::to_string(c.counts[d - 1]))
                    << fen << " depth " << d;
            }
        }
    }
}

TEST(PerftTool, FenMayComeAsSeveralWords) {
    // Left unquoted, so the shell splits the FEN into four arguments after the depth.
    ToolRun run = RunTool(std::string("2 ") + ENDGAME);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "Nodes searched: 191");
    // One line for each of the 14 root moves, then the blank line and the total.
    EXPECT_EQ(lines.size(), 14u + 2u);
}

TEST(PerftTool, MalformedFenExitsWithStatusTwoAndOneErrorLine) {
    // In turn: a last rank of only seven squares, a letter that is no piece, and a board with no
    // fields after it.
    for (const char* fen : { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -",
                             "xnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR" }) {
        ToolRun run = RunTool(std::string("1 '") + fen + "'");
        EXPECT_EQ(run.status, 2) << fen;
        EXPECT_EQ(run.out, "") << fen;
        std::vector<std::string> lines = Lines(run.err);
        EXPECT_EQ(lines.size(), 1u) << fen << "\n" << run.err;
        EXPECT_EQ(run.err.back(), '\n') << fen;
    }
}

}  // namespace
