// SPDX-License-Identifier: GPL-3.0-or-later
// The search: mate and stalemate scores, repetitions, the table at the root
// and below it, stopping in the middle of an iteration, the quiescence
// search, the lengthening of the principal variation from the table, and
// reproducible node counts.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "eval/eval.h"
#include "movegen/history.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/tt.h"
#include "test_util.h"
#include "uci/driver.h"
#include "uci/control.h"
#include "uci/movetext.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

Position Load(const char* fen) { return LoadOrFail(fen); }

Move M(const Position& pos, const char* text) { return TextToMove(pos, text); }

std::string Text(Move m) { return MoveText(m); }

// Each move in the text is followed by a space, the last one too, so a line of one move reads
// "g1f3 " and an empty line gives an empty string.
std::string PvText(const Move* pv) {
    char text[PV_TEXT_SIZE];
    PvToText(pv, text);
    return text;
}

// Move 0 ends a line. The count runs until it finds one, so the array must hold a terminator.
int PvLength(const Move* pv) {
    int n = 0;
    while (pv[n] != 0)
        n++;
    return n;
}

bool HasLegalMove(Position& pos) { return !LegalMoves(pos).empty(); }

// Moves from pos that never come back to a position of the walk or of the
// game before it: each the first legal move to somewhere new, and with
// reversible_only no capture or pawn move. Shorter when it gets stuck.
std::vector<Move> FreshWalk(Position pos, int n, bool reversible_only) {
    std::vector<Key> seen(pos.key_history, pos.key_history + pos.history_len);
    seen.push_back(pos.key);
    std::vector<Move> walk;
    while ((int)walk.size() < n) {
        Move next = 0;
        for (Move m : LegalMoves(pos)) {
            if (reversible_only
                && ((pos.board[MoveFrom(m)] >> 1) == PAWN || pos.board[MoveTo(m)] != EMPTY))
                continue;
            Position p = pos;
            UndoInfo undo;
            MakeMove(p, m, undo);
            if (std::find(seen.begin(), seen.end(), p.key) == seen.end()) {
                next = m;
                break;
            }
        }
        if (next == 0)
            break;
        UndoInfo undo;
        MakeMove(pos, next, undo);
        seen.push_back(pos.key);
        walk.push_back(next);
    }
    return walk;
}

// Where a line runs on past a draw by rule, counted here afresh from the
// game's keys: the index of the first move played after the game was
// drawn (by a third occurrence or a hundredth half-move without a capture
// or pawn move), or -1 when the line stops there.
int MoveAfterDraw(Position pos, const Move* pv) {
    int from = std::max(0, pos.history_len - pos.rule50);
    std::vector<Key> keys(pos.key_history + from, pos.key_history + pos.history_len);
    keys.push_back(pos.key);
    for (int i = 0; pv[i] != 0; i++) {
        UndoInfo undo;
        MakeMove(pos, pv[i], undo);
        if (pos.rule50 == 0)
            keys.clear();
        keys.push_back(pos.key);
        bool drawn = pos.rule50 >= 100 || std::count(keys.begin(), keys.end(), pos.key) >= 3;
        if (drawn && pv[i + 1] != 0)
            return i + 1;
    }
    return -1;
}

class SearchTest : public ::testing::Test {
protected:
    // The table is allocated once for a suite and only cleared between tests. A fixture derived
    // from this one forms a suite of its own, so it allocates and releases the table again.
    static void SetUpTestSuite() {
        EnsureTables();
        HashResize(HASH_DEFAULT_MB);
    }
    static void TearDownTestSuite() { HashRelease(); }

    // The search keeps its limits, flags and counters in globals. Each test must start from the
    // same values, or a limit or stop flag left by one test would cut short the search of the
    // next.
    void SetUp() override {
        // No peer: nothing is read from standard input, nothing is printed.
        input_polling = 0;
        uci_output = 0;
        pondering = 0;
        time_limited = 0;
        // Zero means no limit: searches in these tests run through many thousands of nodes with
        // this value and the stop flag stays clear.
        node_limit = 0;
        move_time = -1;
        depth_limit = 0;
        multi_pv = 1;
        stop_flag = 0;
        stop_requested = 0;
        quit_requested = 0;
        node_count = 0;
        poll_count = 0;
        iteration_depth = 1;
        HashClear();
        ClearKillersHistory();
    }

    // One root search as the driver's iteration of that depth makes it.
    int Root(Position& pos, int depth, Move* pv) {
        // Whether a search may be stopped depends on this global and not on the depth argument, so
        // it has to be set before the call.
        iteration_depth = depth;
        return AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, depth, pv, 1);
    }
};

// ---------------------------------------------------------------------------
// Mate and stalemate

TEST_F(SearchTest, MateInOneScores31999AtEveryDepth) {
    const char* const fens[] = {
        "6k1/5ppp/8/8/8/8/8/R5K1 w - -",
        "r5k1/8/8/8/8/8/5PPP/6K1 b - -",
        "k7/8/1K6/8/8/8/7Q/8 w - -",
        "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq -",
    };
    for (const char* fen : fens) {
        Position pos = Load(fen);
        Position before = pos;
        ClearKillersHistory();
        HashClear();
        // The table is kept from one depth to the next, so the deeper searches also meet the
        // entries of the shallower ones. The score must stay at 32000 - 1, a mate on the first
        // ply, whatever the depth.
        for (int depth = 1; depth <= 6; depth++) {
            Move pv[PV_SIZE];
            EXPECT_EQ(Root(pos, depth, pv), 31999) << fen << " depth " << depth;
            ASSERT_NE(pv[0], 0) << fen;
            ASSERT_TRUE(SamePosition(pos, before)) << fen;
            // The first move mates.
            Position after = pos;
            UndoInfo undo;
            MakeMove(after, pv[0], undo);
            EXPECT_TRUE(InCheck(after, after.side)) << fen << " " << Text(pv[0]);
            EXPECT_FALSE(HasLegalMove(after)) << fen << " " << Text(pv[0]);
        }
    }
}

TEST_F(SearchTest, MatedRootScoresMinus32000WithEmptyPv) {
    for (const char* fen : { "R5k1/5ppp/8/8/8/8/8/6K1 b - -", "6rk/5Npp/8/8/8/8/8/6K1 b - -" }) {
        Position pos = Load(fen);
        for (int depth = 1; depth <= 4; depth++) {
            Move pv[PV_SIZE];
            // A value that is not 0, so that the check below proves the search itself wrote the
            // end of the line.
            pv[0] = 1234;
            EXPECT_EQ(Root(pos, depth, pv), -32000) << fen << " depth " << depth;
            EXPECT_EQ(pv[0], 0) << fen;
        }
        // Deeper in the tree the mate counts from the root.
        Move pv[PV_SIZE];
        // With ply 5 the expected score is -31995 instead of -32000. Being mated later scores
        // higher, which makes the losing side choose the longest defence.
        EXPECT_EQ(AlphaBeta(pos, 5, -INF_SCORE, INF_SCORE, 3, pv, 1), 5 - 32000) << fen;
    }
}

// The two positions reach "no legal move" in different ways: in one, generated moves all fail the
// legality test, in the other the list is empty from the start. Both must end in 0, since the king
// is not in check.
TEST_F(SearchTest, StalemateScoresZero) {
    const char* const fens[] = {
        "7k/5Q2/6K1/8/8/8/8/8 b - -",          // every king move is illegal
        "k7/8/8/8/6p1/5pPp/5PRP/6BK w - -",    // no move is even generated
    };
    for (const char* fen : fens) {
        Position pos = Load(fen);
        for (int depth = 1; depth <= 3; depth++) {
            Move pv[PV_SIZE];
            EXPECT_EQ(Root(pos, depth, pv), 0) << fen << " depth " << depth;
            EXPECT_EQ(pv[0], 0) << fen;
        }
    }
}

TEST_F(SearchTest, MateInThreeIsFound) {
    // Black mates on the fifth ply (1... Bc5+ 2. Kxc5 Qb6+ 3. Kd5 Qd6#):
    // 32000 - 5, and the line ends in the mate.
    Position pos = Load("r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq -");
    // The shallow depths are searched too, so that the table and the move ordering build up as
    // they do in a real search. A mate on the fifth ply is only demanded from depth 5 on.
    for (int depth = 1; depth <= 6; depth++) {
        Move pv[PV_SIZE];
        int score = Root(pos, depth, pv);
        if (depth < 5)
            continue;
        EXPECT_EQ(score, 31995) << "depth " << depth << " pv " << PvText(pv);
        ASSERT_EQ(PvLength(pv), 5) << PvText(pv);
        // The line is replayed on a copy, each move being checked for legality before it is made,
        // so pos stays the root for the next depth.
        Position line = pos;
        for (int i = 0; i < 5; i++) {
            ASSERT_TRUE(IsLegal(line, pv[i])) << PvText(pv);
            UndoInfo undo;
            MakeMove(line, pv[i], undo);
        }
        // After five plies White is to move, in check and without a legal move, which is the
        // definition of mate.
        EXPECT_TRUE(InCheck(line, line.side));
        EXPECT_FALSE(HasLegalMove(line));
    }
}

TEST_F(SearchTest, PlyLimitReturnsTheStaticEvaluation) {
    // Checkmated, yet at ply 63 the node only evaluates.
    Position pos = Load("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
    Move pv[PV_SIZE];
    // Had the node looked for legal moves, it would have returned a mate score, 63 - 32000 =
    // -31937. Both searches must test the ply limit before anything else that could give a result.
    EXPECT_EQ(AlphaBeta(pos, MAX_PLY, -INF_SCORE, INF_SCORE, 4, pv, 1), StaticEval(pos));
    EXPECT_EQ(QSearch(pos, MAX_PLY, -INF_SCORE, INF_SCORE, pv), StaticEval(pos));
}

// ---------------------------------------------------------------------------
// Repetitions

TEST_F(SearchTest, RepetitionTest) {
    struct Case {
        std::vector<const char*> moves;
        // How many null moves follow the game moves, at most the two that the undo array below can
        // hold.
        int nulls;
        bool repeated;
        const char* what;
    };
    const Case cases[] = {
        { { "g1f3", "g8f6", "f3g1", "f6g8" }, 0, true, "back to the start" },
        { { "g1f3", "g8f6", "f3g1" }, 0, false, "other side to move" },
        { { "g1f3", "g8f6", "f3g1", "f6g8", "g1f3" }, 0, true, "four plies back" },
        { { "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8" }, 0, true, "twice" },
        { { "g1f3", "g8f6", "f3g1", "f6g8" }, 2, false, "two null moves cut the history" },
        { { "g1f3", "g8f6", "f3g1", "f6g8", "e2e4", "e7e5" }, 0, false, "pawn moves" },
        { { "e2e4", "e7e5", "g1f3", "g8f6", "f3g1", "f6g8" }, 0, true, "after pawn moves" },
        { { "b1c3", "b8c6", "c3b1", "c6b8" }, 0, true, "other knights" },
        { { "b1c3", "b8c6", "c3e4", "c6e5", "e4c3", "e5c6", "c3b1", "c6b8" }, 0, true, "longer" },
    };
    for (const Case& c : cases) {
        Position pos = Load(START);
        for (const char* text : c.moves)
            PlayMoves(pos, text);
        UndoInfo undo[2];
        // Two null moves hand the turn back to the same side with the same pieces in place, so the
        // position looks just as it did before them. The expected answer is still false, because
        // the search for an earlier occurrence must not reach back across a null move.
        for (int i = 0; i < c.nulls; i++)
            MakeNullMove(pos, undo[i]);
        EXPECT_EQ(IsRepetition(pos), c.repeated) << c.what;
    }
}

TEST_F(SearchTest, DrawByRule) {
    const char* const kings = "8/8/8/4k3/8/8/8/4K3 w - -";
    const struct {
        const char* fen;
        int rule50;  // the count before the moves
        const char* moves;
        bool drawn;
        const char* what;
    } cases[] = {
        { START, 0, "", false, "the start" },
        { START, 0, "g1f3 g8f6 f3g1 f6g8", false, "the second time" },
        { START, 0, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", true, "the third time" },
        { START, 0, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3", true, "black to move" },
        { START, 0, "g1f3 g8f6 f3g1 f6g8 b1c3 b8c6 c3b1 c6b8", true, "by two rounds" },
        { START, 0, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", false, "other side to move" },
        { START, 0, "e2e4 e7e5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", true, "after pawn moves" },
        { kings, 99, "", false, "99 half-moves" },
        { kings, 100, "", true, "100 half-moves" },
        { kings, 98, "e1d1", false, "the 99th is a king move" },
        { kings, 99, "e1d1", true, "the 100th is a king move" },
    };
    for (const auto& c : cases) {
        Position pos = Load(c.fen);
        pos.rule50 = c.rule50;
        PlayMoves(pos, c.moves);
        EXPECT_EQ(IsDrawByRule(pos), c.drawn) << c.what;
    }
}

TEST_F(SearchTest, RepetitionScoresZeroBelowTheRootOnly) {
    Position pos = Load(START);
    PlayMoves(pos, "g1f3 g8f6 f3g1 f6g8");
    ASSERT_TRUE(IsRepetition(pos));
    Position before = pos;

    // Below the root: a draw at once, with an empty line and nothing stored.
    Move pv[PV_SIZE];
    pv[0] = 1234;
    // The window from -100 to 100 contains 0, so the draw score comes back as it is and not as a
    // result at a bound.
    EXPECT_EQ(AlphaBeta(pos, 1, -100, 100, 4, pv, 1), 0);
    EXPECT_EQ(pv[0], 0);
    // The node counts itself before it returns, so 1 means that no child was visited.
    EXPECT_EQ(node_count, 1);
    // The low bits of the key choose the slot. A draw by repetition depends on the moves played
    // before and not on the position alone, so storing it under the key would be wrong for other
    // paths to the same position.
    EXPECT_NE(hash_table[pos.key & (uint64_t)hash_mask].key, pos.key);
    EXPECT_TRUE(SamePosition(pos, before));

    // At the root the position is searched: a line comes back, and the
    // knight's return to f3, four plies after the same position, is a draw
    // below it.
    node_count = 0;
    Root(pos, 3, pv);
    EXPECT_NE(pv[0], 0);
    EXPECT_GT(node_count, 100);
    EXPECT_TRUE(SamePosition(pos, before));
    Position child = pos;
    UndoInfo undo;
    MakeMove(child, M(child, "g1f3"), undo);
    EXPECT_TRUE(IsRepetition(child));
    Move child_pv[PV_SIZE];
    // The child is searched at ply 1, where the repetition rule applies, although its window is
    // open and moves are available.
    EXPECT_EQ(AlphaBeta(child, 1, -INF_SCORE, INF_SCORE, 2, child_pv, 1), 0);
}

TEST_F(SearchTest, PerpetualCheckHoldsTheDraw) {
    // White is a rook down and about to be mated, but Qe8+ Kh7 Qh5+ Kg8
    // brings the root position back: the search sees the draw.
    Position pos = Load("6k1/6p1/8/7Q/8/8/rq3PPP/6K1 w - -");
    Move pv[PV_SIZE];
    // Depths 1 to 6 run in order on one table, as the driver would do it. The search below then
    // repeats depth 6 with the table already filled and must still see the draw.
    for (int depth = 1; depth <= 6; depth++)
        Root(pos, depth, pv);
    EXPECT_EQ(Root(pos, 6, pv), 0) << PvText(pv);
    EXPECT_EQ(Text(pv[0]), "h5e8");
}

// ---------------------------------------------------------------------------
// The table at the root and below it

TEST_F(SearchTest, TableCutOffBelowTheRootButNotAtIt) {
    Position pos = Load(KIWIPETE);
    Move hash_move = M(pos, "a2a3");
    // The entry claims depth 20, more than the 3 asked for below, and an exact score, so it may
    // replace the search. 1234 serves as a marker: getting it back shows that the result was read
    // from the table.
    HashStore(pos.key, hash_move, 1234, BOUND_EXACT, 20, 0);

    Move pv[PV_SIZE];
    EXPECT_EQ(AlphaBeta(pos, 1, -INF_SCORE, INF_SCORE, 3, pv, 1), 1234);
    EXPECT_EQ(node_count, 1);
    // A cut-off from the table gives a score but no line, which is one reason why the root must
    // not take it: there would be no move to play.
    EXPECT_EQ(pv[0], 0);

    // The root takes only the move and searches.
    node_count = 0;
    int score = Root(pos, 2, pv);
    EXPECT_NE(score, 1234);
    EXPECT_GT(node_count, 1);
    EXPECT_NE(pv[0], 0);

    // A shallower entry gives no cut-off, but still its move.
    HashClear();
    // Depth 1 is less than the 3 asked for, so the stored score may not be used and the marker
    // must not come back.
    HashStore(pos.key, hash_move, 1234, BOUND_EXACT, 1, 0);
    node_count = 0;
    EXPECT_NE(AlphaBeta(pos, 1, -INF_SCORE, INF_SCORE, 3, pv, 1), 1234);
    EXPECT_GT(node_count, 1);
}

// ---------------------------------------------------------------------------
// Stopping

TEST_F(SearchTest, StopInTheMiddleLeavesThePositionAsItWas) {
    Position pos = Load(KIWIPETE);
    PlayMoves(pos, "e1g1 e8c8 a1b1");
    // The three moves give the position a history. A stopped search has to take back each move it
    // made, so the length must be 3 again afterwards.
    ASSERT_EQ(pos.history_len, 3);
    const Position before = pos;
    // The limits range from one node to many polls. 4096 * 3 + 7 = 12295 lies just past the third
    // poll, so the stop comes at about node 16384, still below the upper bound of 12295 + 4096 + 1
    // = 16392.
    for (int64_t limit : { (int64_t)1, (int64_t)4096 * 3 + 7, (int64_t)50000, (int64_t)300000 }) {
        HashClear();
        ClearKillersHistory();
        // SetUp runs once for the whole test, so each limit in the loop needs its own reset of the
        // flag and the counters.
        stop_flag = 0;
        node_count = 0;
        poll_count = 0;
        node_limit = limit;
        iteration_depth = 2;  // the first iteration is never stopped
        Move pv[PV_SIZE];
        int score = AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 9, pv, 1);
        EXPECT_EQ(stop_flag, 1) << limit;
        // A stopped search returns 0, the same number as a draw. Only stop_flag tells the two
        // apart, so callers must look at it before they use the score.
        EXPECT_EQ(score, 0) << limit;
        EXPECT_TRUE(SamePosition(pos, before)) << limit;
        EXPECT_EQ(pos.history_len, 3);
        // The poll comes every 4096 nodes, so the stop follows the limit closely.
        EXPECT_GE(node_count, limit);
        EXPECT_LT(node_count, limit + POLL_INTERVAL + 1) << limit;
    }
}

TEST_F(SearchTest, FirstIterationIsNeverStopped) {
    Position pos = Load(KIWIPETE);
    node_limit = 1;
    iteration_depth = 1;
    Move pv[PV_SIZE];
    AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 5, pv, 1);
    EXPECT_EQ(stop_flag, 0);
    // More nodes than one polling interval have been searched, so at least one poll has met the
    // limit of 1 and let the search go on. This guarantees that there is a move to answer with.
    EXPECT_GT(node_count, POLL_INTERVAL);
    EXPECT_NE(pv[0], 0);
}

TEST_F(SearchTest, StoppedDriverKeepsThePosition) {
    Position pos = Load(KIWIPETE);
    PlayMoves(pos, "e2a6 b4c3");
    const Position before = pos;
    node_limit = 60000;
    RunIterations(pos);
    EXPECT_EQ(stop_flag, 1);
    // The stop fell in a later iteration, as the first one has to finish whatever the limit is.
    EXPECT_GT(iteration_depth, 1);
    EXPECT_TRUE(SamePosition(pos, before));
}

TEST_F(SearchTest, StopFlagMakesEveryNodeReturnAtOnce) {
    Position pos = Load(KIWIPETE);
    const Position before = pos;
    // The flag is obeyed even though iteration_depth is 1 here. The protection of the first
    // iteration lies in not raising the flag, not in ignoring it once it is up.
    stop_flag = 1;
    Move pv[PV_SIZE];
    EXPECT_EQ(AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 6, pv, 1), 0);
    EXPECT_TRUE(SamePosition(pos, before));
    // Each node goes no further than its first move.
    EXPECT_LT(node_count, 100);
}

// ---------------------------------------------------------------------------
// Quiescence search

struct QCase {
    const char* fen;
    const char* what;
    bool searched;          // whether some capture is searched
    const char* first;      // the first move of the line, or null for none
};

TEST_F(SearchTest, QuiescenceSearchExamples) {
    const QCase cases[] = {
        { "4k3/8/8/4P3/8/8/8/4K3 w - -", "no capture: the static evaluation", false, nullptr },
        { "R5k1/5ppp/8/8/8/8/8/6K1 b - -", "in check without captures: no mate here", false,
          nullptr },
        { "4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "queen takes a defended pawn: skipped", false,
          nullptr },
        { "4k3/8/2p5/3q4/4P3/8/8/4K3 w - -", "pawn takes a defended queen", true, "e4d5" },
        { "4k3/1P6/8/8/8/8/8/4K3 w - -", "safe promotion, queen first", true, "b7b8q" },
        { "4k3/1P1n4/8/8/8/8/8/4K3 w - -", "promotion square covered: all four skipped", false,
          nullptr },
        { "4r1k1/8/5q2/8/4N3/8/8/4K3 w - -", "the pinned knight may not take", false, nullptr },
        { "4k3/1p6/8/2pP4/8/8/8/4K3 w - c6", "en passant is searched even when defended", true,
          nullptr },
    };
    for (const QCase& c : cases) {
        Position pos = Load(c.fen);
        const Position before = pos;
        int stand_pat = StaticEval(pos);
        node_count = 0;
        Move pv[PV_SIZE];
        pv[0] = 1234;
        int score = QSearch(pos, 0, -INF_SCORE, INF_SCORE, pv);
        EXPECT_TRUE(SamePosition(pos, before)) << c.what;
        // The side to move may decline every capture, so the static evaluation is a floor for the
        // score. This also holds in the second example, where the side to move is in fact mated.
        EXPECT_GE(score, stand_pat) << c.what;
        if (!c.searched) {
            EXPECT_EQ(score, stand_pat) << c.what;
            // Only the root was counted, so the captures were left out before they were made and
            // not searched and then rejected.
            EXPECT_EQ(node_count, 1) << c.what;
            EXPECT_EQ(pv[0], 0) << c.what;
        } else {
            EXPECT_GT(node_count, 1) << c.what;
        }
        // The en passant example names no first move: the pawn can be retaken on c6, so the
        // capture need not beat the static score. There the node count alone shows that it was
        // tried.
        if (c.first) {
            EXPECT_EQ(Text(pv[0]), c.first) << c.what;
            EXPECT_GT(score, stand_pat) << c.what;
        }
    }
}

TEST_F(SearchTest, QuiescenceStandsPatAtBeta) {
    // A pawn can be won, but the static score already reaches beta.
    Position pos = Load("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    int stand_pat = StaticEval(pos);
    Move pv[PV_SIZE];
    // Beta is once equal to the static score and once 50 below it. Both must cut off at once, and
    // the second shows that the static score itself is returned, not beta.
    for (int beta : { stand_pat, stand_pat - 50 }) {
        node_count = 0;
        EXPECT_EQ(QSearch(pos, 0, beta - 100, beta, pv), stand_pat);
        EXPECT_EQ(node_count, 1);
    }
    node_count = 0;
    // The same position with an open window must find the pawn capture, which shows that the
    // cut-off above really skipped something.
    EXPECT_GT(QSearch(pos, 0, -INF_SCORE, INF_SCORE, pv), stand_pat);
    EXPECT_EQ(Text(pv[0]), "e4d5");
    EXPECT_GT(node_count, 1);
}

TEST_F(SearchTest, QuiescenceNeverBelowStandPatOverRandomGames) {
    // The fixed seed gives the same games in each run, so a failure can be repeated.
    std::mt19937 rng(17);
    for (int game = 0; game < 12; game++) {
        Position pos = Load(game % 2 ? KIWIPETE : START);
        for (int ply = 0; ply < 120; ply++) {
            Position before = pos;
            Move pv[PV_SIZE];
            int score = QSearch(pos, 0, -INF_SCORE, INF_SCORE, pv);
            ASSERT_GE(score, StaticEval(pos));
            ASSERT_TRUE(SamePosition(pos, before));
            // The line is made of legal moves.
            Position line = pos;
            // Each move is checked against the position reached by the moves before it. A line put
            // together from two different branches would fail here.
            for (int i = 0; pv[i] != 0; i++) {
                ASSERT_TRUE(IsLegal(line, pv[i])) << Text(pv[i]);
                UndoInfo undo;
                MakeMove(line, pv[i], undo);
            }

            Move list[2 * MOVE_LIST_SIZE];
            Move* end = GenQuiets(pos, GenCaptures(pos, list));
            std::vector<Move> legal;
            for (Move* m = list; m < end; m++)
                if (IsLegal(pos, *m))
                    legal.push_back(*m);
            // Mate or stalemate ends the game. Without this the choice below would take a
            // remainder by zero.
            if (legal.empty())
                break;
            UndoInfo undo;
            MakeMove(pos, legal[rng() % legal.size()], undo);
        }
    }
}

// ---------------------------------------------------------------------------
// The principal variation from the table

class ExtractPvTest : public SearchTest {
protected:
    // The knight dance from the start: its four positions and moves.
    void SetUp() override {
        // The base part must come first: it clears the table, so a test starts with only the
        // entries it stores itself.
        SearchTest::SetUp();
        Position pos = Load(START);
        const char* texts[4] = { "g1f3", "g8f6", "f3g1", "f6g8" };
        for (int i = 0; i < 4; i++) {
            keys[i] = pos.key;
            moves[i] = M(pos, texts[i]);
            UndoInfo undo;
            MakeMove(pos, moves[i], undo);
        }
        // The fourth move brings back the start position, so the dance is a closed cycle:
        // following moves[3] leads to keys[0] again.
        ASSERT_EQ(pos.key, keys[0]);
        // Each position needs a slot of its own. If two keys shared one, storing the second would
        // overwrite the first and break the chain that the tests follow.
        for (int i = 0; i < 4; i++)
            for (int j = i + 1; j < 4; j++)
                ASSERT_NE(keys[i] & (uint64_t)hash_mask, keys[j] & (uint64_t)hash_mask);
    }
    // Links one position of the dance to its move, so that a line reaching keys[i] can go on with
    // moves[i].
    void StoreDance(int i) { HashStore(keys[i], moves[i], 0, BOUND_EXACT, 1, 0); }

    // keys[i] belongs to the position before moves[i] is made.
    Key keys[4];
    Move moves[4];
};

TEST_F(ExtractPvTest, TableCycleEndsWhereAPositionComesTheThirdTime) {
    for (int i = 0; i < 4; i++)
        StoreDance(i);
    // The game's positions count: with the dance played once before the
    // root, the start comes the third time four plies into the line; played
    // twice, the line's first move brings g1f3's position the third time.
    const struct {
        const char* game;
        int length;
    } cases[] = {
        { "", 8 },
        { "g1f3 g8f6 f3g1 f6g8", 4 },
        { "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", 1 },
    };
    for (const auto& c : cases) {
        Position pos = Load(START);
        PlayMoves(pos, c.game);
        const Position before = pos;
        Move pv[PV_SIZE] = { 0 };
        ExtractPv(pos, pv);
        ASSERT_EQ(PvLength(pv), c.length) << c.game << ": " << PvText(pv);
        for (int i = 0; i < c.length; i++)
            EXPECT_EQ(pv[i], moves[i % 4]) << c.game << " " << i;
        EXPECT_TRUE(SamePosition(pos, before)) << c.game;
    }
}

TEST_F(ExtractPvTest, SearchLineIsPlayedFirstThenFollowed) {
    // Only the last two moves of the dance are in the table. The first two have to come from the
    // line that is passed in.
    StoreDance(2);
    StoreDance(3);
    Position pos = Load(START);
    PlayMoves(pos, "e2e4");
    // Not the dance's position any more: nothing to follow.
    Move pv[PV_SIZE] = { M(pos, "e7e5"), 0 };
    const Position after_e4 = pos;
    ExtractPv(pos, pv);
    EXPECT_EQ(PvLength(pv), 1);
    EXPECT_TRUE(SamePosition(pos, after_e4));

    Position start = Load(START);
    const Position before = start;
    Move line[PV_SIZE] = { moves[0], moves[1], 0 };
    ExtractPv(start, line);
    // The two given moves lead to keys[2], and the table adds "f3g1" and "f6g8". That is the start
    // position again, for which nothing is stored, so the line stops after four moves.
    EXPECT_EQ(PvText(line), "g1f3 g8f6 f3g1 f6g8 ");
    EXPECT_TRUE(SamePosition(start, before));
}

TEST_F(ExtractPvTest, ForeignKeyEmptyMoveOrUnplayableMoveEndsTheLine) {
    Position start = Load(START);
    const Position before = start;
    StoreDance(0);
    // The slot of the second position: another key, move 0, a white move.
    struct Slot {
        Key key;
        Move move;
        const char* what;
    };
    const Slot slots[] = {
        { keys[1] ^ (1ULL << 63), moves[1], "another position's entry" },
        { keys[1], 0, "no move" },
        { keys[1], M(start, "e2e4"), "not playable there" },
    };
    for (const Slot& s : slots) {
        // The slot is chosen by keys[1] in all three cases, also when the key written into it
        // differs. Flipping only the top bit gives an entry that lies where the lookup goes but
        // belongs to another position.
        HashEntry& e = hash_table[keys[1] & (uint64_t)hash_mask];
        e.key = s.key;
        e.move = s.move;
        e.bound = BOUND_EXACT;
        Move pv[PV_SIZE] = { 0 };
        ExtractPv(start, pv);
        // The first move comes from the valid entry of the start position. The bad second entry
        // must end the line there, with the move before it kept.
        EXPECT_EQ(PvText(pv), "g1f3 ") << s.what;
        EXPECT_TRUE(SamePosition(start, before)) << s.what;
    }
}

TEST_F(ExtractPvTest, FullLineIsReturnedUnchanged) {
    // 63 moves that never come back to a position, and a playable table
    // move where they end.
    Position pos = Load(START);
    std::vector<Move> walk = FreshWalk(pos, MAX_PLY, false);
    ASSERT_EQ((int)walk.size(), MAX_PLY);
    Position end = pos;
    for (Move m : walk) {
        UndoInfo undo;
        MakeMove(end, m, undo);
    }
    HashStore(end.key, LegalMoves(end)[0], 0, BOUND_EXACT, 1, 0);
    Move pv[PV_SIZE];
    std::copy(walk.begin(), walk.end(), pv);
    pv[MAX_PLY] = 0;
    Move copy[PV_SIZE];
    memcpy(copy, pv, sizeof pv);
    const Position before = pos;
    ExtractPv(pos, pv);
    EXPECT_EQ(0, memcmp(copy, pv, sizeof pv));
    EXPECT_TRUE(SamePosition(pos, before));
}

TEST_F(ExtractPvTest, SearchLineEndsWhereAPositionComesTheThirdTime) {
    // Three rounds of the dance from the search, nothing in the table: the
    // start comes the third time after the second round.
    Position pos = Load(START);
    Move pv[PV_SIZE];
    for (int i = 0; i < 12; i++)
        pv[i] = moves[i % 4];
    pv[12] = 0;
    ExtractPv(pos, pv);
    EXPECT_EQ(PvText(pv), "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 ");
}

TEST_F(ExtractPvTest, FiftyMoveRuleEndsTheLine) {
    // Lone kings: no move resets the count, so the line ends at the move
    // that makes it 100, or at the first when the root is already there.
    Position kings = Load("8/8/8/4k3/8/8/8/4K3 w - -");
    std::vector<Move> walk = FreshWalk(kings, 6, true);
    ASSERT_EQ(walk.size(), 6u);
    const struct {
        int rule50, length;
    } cases[] = { { 0, 6 }, { 94, 6 }, { 95, 5 }, { 97, 3 }, { 98, 2 }, { 99, 1 }, { 100, 1 }, { 150, 1 } };
    for (const auto& c : cases) {
        Position pos = kings;
        pos.rule50 = c.rule50;
        Move pv[PV_SIZE];
        std::copy(walk.begin(), walk.end(), pv);
        pv[walk.size()] = 0;
        ExtractPv(pos, pv);
        EXPECT_EQ(PvLength(pv), c.length) << "rule50 " << c.rule50;
        for (int i = 0; i < PvLength(pv); i++)
            EXPECT_EQ(pv[i], walk[i]);
    }

    // A capture as the hundredth half-move starts the count again.
    Position rooks = Load("8/8/8/3k4/8/3r4/8/3RK3 w - -");
    rooks.rule50 = 99;
    Position after = rooks;
    UndoInfo undo;
    Move capture = M(rooks, "d1d3");
    MakeMove(after, capture, undo);
    std::vector<Move> rest = FreshWalk(after, 4, true);
    Move pv[PV_SIZE] = { capture };
    std::copy(rest.begin(), rest.end(), pv + 1);
    pv[1 + rest.size()] = 0;
    ExtractPv(rooks, pv);
    EXPECT_EQ(PvLength(pv), 5) << PvText(pv);

    // A mate as the hundredth half-move ends the game as a win: the line
    // is the mate, as it always was.
    Position mate = Load("7k/8/6K1/8/8/8/8/R7 w - -");
    mate.rule50 = 99;
    Move mate_pv[PV_SIZE] = { M(mate, "a1a8"), 0 };
    ExtractPv(mate, mate_pv);
    EXPECT_EQ(PvText(mate_pv), "a1a8 ");
}

TEST_F(ExtractPvTest, EmptyLineFollowsTheRootSlot) {
    Position pos = Load(START);
    Move pv[PV_SIZE] = { 0 };
    ExtractPv(pos, pv);
    EXPECT_EQ(pv[0], 0);
    // Only the start position gets an entry, so the line grows by one move and ends at the
    // position after it.
    StoreDance(0);
    ExtractPv(pos, pv);
    EXPECT_EQ(PvText(pv), "g1f3 ");
}

// ---------------------------------------------------------------------------
// Several root lines

class RootLinesTest : public SearchTest {
protected:
    RootLine lines[MAX_ROOT_LINES];

    // Iterations 1 .. depth of count lines; the lines of the last one.
    int Iterate(Position& pos, int depth, int count) {
        int n = 0;
        for (int d = 1; d <= depth; d++) {
            // Only the depth is set here. The table and the node count carry on from one iteration
            // to the next, and from one call of Iterate to another.
            iteration_depth = d;
            n = SearchRootLines(pos, d, count, lines);
        }
        return n;
    }
};

TEST_F(RootLinesTest, OneLineIsTheRootSearch) {
    for (const char* fen : { START, KIWIPETE, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -" }) {
        Position pos = Load(fen);
        Move pv[PV_SIZE];
        int scores[6];
        int64_t nodes[6];
        std::string texts[6];
        HashClear();
        ClearKillersHistory();
        node_count = 0;
        for (int d = 1; d <= 6; d++) {
            scores[d - 1] = Root(pos, d, pv);
            // The line is lengthened here because the lines of SearchRootLines, compared with
            // these texts below, must come out as the root search followed by ExtractPv.
            ExtractPv(pos, pv);
            // The count runs on over the depths, so each figure is the total up to this one. A
            // difference at one depth would also show in the later ones.
            nodes[d - 1] = node_count;
            texts[d - 1] = PvText(pv);
        }
        // The second pass needs the same empty table and move ordering as the first, or its node
        // counts could not be expected to match.
        HashClear();
        ClearKillersHistory();
        node_count = 0;
        for (int d = 1; d <= 6; d++) {
            iteration_depth = d;
            ASSERT_EQ(SearchRootLines(pos, d, 1, lines), 1) << fen;
            EXPECT_EQ(lines[0].score, scores[d - 1]) << fen << " depth " << d;
            EXPECT_EQ(node_count, nodes[d - 1]) << fen << " depth " << d;
            EXPECT_EQ(PvText(lines[0].pv), texts[d - 1]) << fen << " depth " << d;
        }
    }
}

TEST_F(RootLinesTest, EveryLegalMoveOnceBestFirst) {
    for (const char* fen : { START, KIWIPETE, "4k3/8/8/8/8/8/4B3/4K2r w - - 0 1" }) {
        Position pos = Load(fen);
        const Position before = pos;
        std::vector<Move> legal = LegalMoves(pos);
        // Asking for more lines than there are moves gives one per move.
        int n = Iterate(pos, 4, MAX_ROOT_LINES);
        ASSERT_EQ(n, (int)legal.size()) << fen;
        std::vector<Move> found;
        for (int i = 0; i < n; i++) {
            found.push_back(lines[i].pv[0]);
            // Equal scores are allowed, as different moves may well be worth the same.
            if (i > 0)
                EXPECT_LE(lines[i].score, lines[i - 1].score) << fen << " line " << i + 1;
        }
        // The lines are ordered by score and the legal moves by generation, so both are sorted
        // before the comparison. Equality then means that no move is missing and none appears
        // twice.
        std::sort(found.begin(), found.end());
        std::sort(legal.begin(), legal.end());
        EXPECT_EQ(found, legal) << fen;
        EXPECT_TRUE(SamePosition(pos, before)) << fen;
        // The list of root moves left out for the later lines must be empty again, so that the
        // next root search considers every move.
        EXPECT_EQ(root_excluded_count, 0);
    }
}

TEST_F(RootLinesTest, EachLineHasItsOwnScore) {
    // Only Rxd8 wins the queen; every other move leaves White a rook down.
    Position pos = Load("3q2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    ASSERT_EQ(Iterate(pos, 5, 3), 3);
    EXPECT_EQ(Text(lines[0].pv[0]), "d1d8");
    EXPECT_GT(lines[0].score, 0);
    EXPECT_LT(lines[1].score, -300);
    EXPECT_LE(lines[2].score, lines[1].score);
}

TEST_F(RootLinesTest, MateAmongTheLines) {
    // Ra8 mates at once; Rb1 and Rc1 mate a move later.
    Position pos = Load("7k/8/6K1/8/8/8/8/R7 w - - 0 1");
    ASSERT_EQ(Iterate(pos, 4, 3), 3);
    EXPECT_EQ(Text(lines[0].pv[0]), "a1a8");
    EXPECT_EQ(lines[0].score, MATE_SCORE - 1);
    // Mate on the third ply, so 32000 - 3 = 31997, against 31999 for the immediate mate.
    EXPECT_EQ(lines[1].score, MATE_SCORE - 3);
    EXPECT_EQ(lines[2].score, MATE_SCORE - 3);
}

TEST_F(RootLinesTest, NoLegalMoveGivesOneEmptyLine) {
    for (auto [fen, score] : { std::pair<const char*, int>{ "7k/6Q1/6K1/8/8/8/8/8 b - -", -MATE_SCORE },
                               { "7k/5Q2/6K1/8/8/8/8/8 b - -", 0 } }) {
        Position pos = Load(fen);
        // Five lines were asked for and there is no move to fill even one. A single empty line is
        // still returned, so that the caller gets the score: mated in the first position, a draw
        // in the second.
        ASSERT_EQ(Iterate(pos, 2, 5), 1) << fen;
        EXPECT_EQ(lines[0].pv[0], 0) << fen;
        EXPECT_EQ(lines[0].score, score) << fen;
    }
}

TEST_F(RootLinesTest, TableKeepsTheRootSearchOfAllMoves) {
    // The later lines store the best of part of the moves at the root's
    // slot; what stays there is the first line's entry, for any number of
    // lines.
    for (int count : { 2, 3, 4, MAX_ROOT_LINES }) {
        Position pos = Load(KIWIPETE);
        HashClear();
        ClearKillersHistory();
        Iterate(pos, 5, count);
        const HashEntry& e = hash_table[pos.key & (uint64_t)hash_mask];
        Move move;
        int score;
        ASSERT_TRUE(HashProbe(pos.key, 5, -INF_SCORE, INF_SCORE, 1, move, score)) << count;
        EXPECT_EQ(e.key, pos.key) << count;
        EXPECT_EQ(move, lines[0].pv[0]) << count << " lines";
        EXPECT_EQ(score, lines[0].score) << count << " lines";
    }
}

TEST_F(RootLinesTest, EqualScoresKeepTheOrderFound) {
    // Ra8 and Re8 both mate at once. The first found is the one line of a
    // single-line search, and it stays first among two, at every depth.
    Position pos = Load("7k/6pp/8/8/8/8/8/R3R1K1 w - -");
    for (int depth = 1; depth <= 4; depth++) {
        HashClear();
        ClearKillersHistory();
        Iterate(pos, depth, 1);
        Move single = lines[0].pv[0];
        HashClear();
        ClearKillersHistory();
        ASSERT_EQ(Iterate(pos, depth, 2), 2);
        EXPECT_EQ(lines[0].score, MATE_SCORE - 1);
        EXPECT_EQ(lines[1].score, MATE_SCORE - 1);
        EXPECT_EQ(Text(lines[0].pv[0]), Text(single)) << "depth " << depth;
        EXPECT_NE(lines[1].pv[0], single);
    }
    // The driver's answer is the same with one line or two.
    std::string answers[2];
    for (int count : { 1, 2 }) {
        HashClear();
        multi_pv = count;
        depth_limit = 4;
        RunIterations(pos);
        answers[count - 1] = Text(root_lines[0].pv[0]);
    }
    EXPECT_EQ(answers[0], answers[1]);
}

TEST_F(RootLinesTest, StopInALaterLineLeavesTheRootEntryOfTheFirst) {
    // The same iterations again and again from the same state. Searched
    // alone, the first line of the sixth iteration leaves its entry in the
    // root's slot; asked for three lines and stopped in the second or the
    // third, that iteration must leave the slot so too, not with what the
    // second line stored there.
    Position pos = Load(KIWIPETE);
    const int depth = 6;
    auto replay = [&]() {
        HashClear();
        ClearKillersHistory();
        stop_flag = 0;
        stop_requested = 0;
        node_limit = 0;
        node_count = 0;
        poll_count = 0;
        Iterate(pos, depth - 1, 3);
        iteration_depth = depth;
    };
    int64_t line_end[4];
    HashEntry first;
    for (int count = 1; count <= 3; count++) {
        replay();
        int64_t start = node_count;
        ASSERT_EQ(SearchRootLines(pos, depth, count, lines), count);
        line_end[count] = node_count;
        if (count == 1) {
            line_end[0] = start;
            first = hash_table[pos.key & (uint64_t)hash_mask];
            ASSERT_EQ(first.key, pos.key);
        }
        // Polls come every 4096 nodes: a stop asked for at the start of a
        // line comes inside it when the line is far longer.
        ASSERT_GT(line_end[count] - line_end[count - 1], 4 * POLL_INTERVAL) << count;
    }

    for (int64_t limit : { line_end[1] + 1, line_end[2] + 1 }) {
        replay();
        node_limit = limit;
        EXPECT_EQ(SearchRootLines(pos, depth, 3, lines), 0) << limit;
        EXPECT_EQ(stop_flag, 1);
        const HashEntry& e = hash_table[pos.key & (uint64_t)hash_mask];
        EXPECT_EQ(e.key, first.key) << limit;
        EXPECT_EQ(e.move, first.move) << limit;
        EXPECT_EQ(e.score, first.score) << limit;
        EXPECT_EQ(e.bound, first.bound) << limit;
        EXPECT_EQ(e.depth, first.depth) << limit;
    }
}

TEST_F(RootLinesTest, StoppedIterationGivesNoLines) {
    Position pos = Load(KIWIPETE);
    const Position before = pos;
    Iterate(pos, 2, 3);
    // node_count already includes the two finished iterations, so the limit is set relative to it
    // and falls inside the next search.
    node_limit = node_count + 5000;
    iteration_depth = 7;
    // An iteration cut short returns no lines at all, so a caller never mixes its partial results
    // with those of a finished one.
    EXPECT_EQ(SearchRootLines(pos, 7, 3, lines), 0);
    EXPECT_EQ(stop_flag, 1);
    EXPECT_EQ(root_excluded_count, 0);
    EXPECT_TRUE(SamePosition(pos, before));
}

TEST_F(RootLinesTest, DriverAnswersFromTheLastFinishedIteration) {
    Position pos = Load(KIWIPETE);
    multi_pv = 3;
    node_limit = 200000;
    RunIterations(pos);
    EXPECT_EQ(stop_flag, 1);
    ASSERT_EQ(root_line_count, 3);
    // The same lines come from searching the finished depths again.
    int finished = iteration_depth - 1;
    RootLine kept[3];
    memcpy(kept, root_lines, sizeof kept);
    HashClear();
    ClearKillersHistory();
    // The limit has to be lifted, or the searches below would be stopped as well.
    node_limit = 0;
    stop_flag = 0;
    node_count = 0;
    poll_count = 0;
    // The replay starts again at depth 1 and does not go straight to the last depth, because the
    // table and move ordering left by the shallow iterations influence the deeper ones.
    Iterate(pos, finished, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(kept[i].score, lines[i].score) << i;
        EXPECT_EQ(PvText(kept[i].pv), PvText(lines[i].pv)) << i;
    }
}

// ---------------------------------------------------------------------------
// Lines that end at a draw, and the clock after each iteration

// The perpetual check of PerpetualCheckHoldsTheDraw, and lone kings.
const char* const PERPETUAL = "6k1/6p1/8/7Q/8/8/rq3PPP/6K1 w - -";
const char* const LONE_KINGS = "8/8/8/4k3/8/8/8/4K3 w - -";

TEST_F(SearchTest, ReportedLinesEndAtTheDraw) {
    // Each position is searched first as it stands, then, as in a game,
    // once more after moves that bring it back, with the table the first
    // search left: its cycle of table moves then starts in positions the
    // game has seen.
    const struct {
        const char* fen;
        const char* game;
        int lines;
        const char* first_line;  // the best line, when it is known
    } cases[] = {
        { PERPETUAL, "", 1, "h5e8 g8h7 e8h5 h7g8 h5e8 g8h7 e8h5 h7g8 " },
        // The root's position stands there for the second time: it comes
        // the third time four plies into the line.
        { PERPETUAL, "h5e8 g8h7 e8h5 h7g8", 1, "h5e8 g8h7 e8h5 h7g8 " },
        { PERPETUAL, "h5e8 g8h7 e8h5 h7g8", 3, "h5e8 g8h7 e8h5 h7g8 " },
        { LONE_KINGS, "", 1, nullptr },
        { LONE_KINGS, "e1d1 e5d5 d1e1 d5e5", 4, nullptr },
        { LONE_KINGS, "e1d1 e5d5 d1e1 d5e5 e1d1 e5d5", 3, nullptr },
    };
    HashClear();
    for (const auto& c : cases) {
        Position pos = Load(c.fen);
        PlayMoves(pos, c.game);
        const Position before = pos;
        multi_pv = c.lines;
        depth_limit = 10;
        RunIterations(pos);
        EXPECT_TRUE(SamePosition(pos, before));
        ASSERT_EQ(root_line_count, c.lines) << c.fen;
        std::string what = std::string(c.fen) + " after " + c.game;
        for (int i = 0; i < root_line_count; i++) {
            const Move* pv = root_lines[i].pv;
            EXPECT_EQ(MoveAfterDraw(pos, pv), -1) << what << ": " << PvText(pv);
            // Without the draw, the table's cycle would fill the line.
            EXPECT_LT(PvLength(pv), MAX_PLY) << what << ": " << PvText(pv);
        }
        if (c.first_line)
            EXPECT_EQ(PvText(root_lines[0].pv), c.first_line) << what;
    }
}

TEST_F(SearchTest, NoPonderMoveAfterAMoveThatDraws) {
    // White is lost, but Ra4 brings about a position for the third time.
    // A search there first leaves its line in the table; the line of the
    // drawing move ends all the same, with no move to ponder on.
    const char* const fen = "1r1q3k/8/8/8/8/8/7P/R6K w - -";
    Position there = Load(fen);
    PlayMoves(there, "a1a4");
    depth_limit = 6;
    RunIterations(there);
    ASSERT_NE(root_lines[0].pv[1], 0);

    Position pos = Load(fen);
    PlayMoves(pos, "a1a4 d8d7 a4a2 d7d8 a2a4 d8d7 a4a1 d7d8");
    for (int lines : { 1, 2 }) {
        multi_pv = lines;
        RunIterations(pos);
        EXPECT_EQ(root_lines[0].score, 0);
        EXPECT_EQ(PvText(root_lines[0].pv), "a1a4 ") << lines << " lines";
    }
}

TEST_F(SearchTest, SpentClockEndsTheSearchAfterAnIteration) {
    // Trees far too small to reach a poll: with the clock spent the search
    // ends after its first iteration instead of running on for thousands.
    const char* const fens[] = {
        LONE_KINGS,
        "8/8/8/8/8/2k5/8/K1q5 w - -",  // one move, then mated
        "7k/5Q2/6K1/8/8/8/8/8 b - -",  // stalemate
    };
    for (const char* fen : fens)
        for (int by_move_time : { 0, 1 }) {
            Position pos = Load(fen);
            HashClear();
            time_limited = !by_move_time;
            time_budget = 0;
            move_time = by_move_time ? 0 : -1;
            RunIterations(pos);
            EXPECT_EQ(iteration_depth, 1) << fen;
            EXPECT_LT(node_count, 100) << fen;
            EXPECT_EQ(root_line_count, 1) << fen;
        }
}

// ---------------------------------------------------------------------------
// Reproducibility

TEST_F(SearchTest, SameSearchTwiceGivesTheSameNodeCount) {
    for (const char* fen : { START, KIWIPETE }) {
        Position pos = Load(fen);
        int64_t counts[2];
        for (int run = 0; run < 2; run++) {
            // node_count is not reset between the two runs, so equal counts also show that
            // RunIterations starts it afresh.
            HashClear();
            depth_limit = 6;
            RunIterations(pos);
            EXPECT_EQ(stop_flag, 0);
            // When the depth limit ends the search, iteration_depth stays at the last finished
            // iteration, here 6. After a stop it names the unfinished one instead.
            EXPECT_EQ(iteration_depth, 6);
            counts[run] = node_count;
        }
        EXPECT_EQ(counts[0], counts[1]) << fen;
        EXPECT_GT(counts[0], 1000) << fen;
    }
}

TEST_F(SearchTest, SameRootSearchTwiceGivesTheSameLine) {
    Position pos = Load(KIWIPETE);
    std::string lines[2];
    int scores[2];
    for (int run = 0; run < 2; run++) {
        HashClear();
        // This test calls the root search without the driver, so it has to reset the move ordering
        // itself before each run.
        ClearKillersHistory();
        node_count = 0;
        Move pv[PV_SIZE];
        for (int depth = 1; depth <= 5; depth++)
            scores[run] = Root(pos, depth, pv);
        ExtractPv(pos, pv);
        lines[run] = PvText(pv);
    }
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(lines[0], lines[1]);
    // Two empty lines would also be equal, so this makes sure that the comparison was about real
    // moves.
    EXPECT_FALSE(lines[0].empty());
}

}  // namespace
