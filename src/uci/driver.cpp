// SPDX-License-Identifier: GPL-3.0-or-later
// The search driver: iterative deepening with one info line per finished
// iteration, then the bestmove line.
#include <stdio.h>

#include "board/attacks.h"
#include "eval/judge.h"
#include "movegen/history.h"
#include "search/convert.h"
#include "search/level.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/control.h"
#include "uci/driver.h"
#include "uci/movetext.h"
#include "uci/platform.h"

// Info lines stop at this depth; the search goes on silently.
static const int MAX_REPORTED_DEPTH = 63;

// Whether the driver ends the search after a finished iteration: a stop
// read during it (kept from the first iteration), the depth limit, or a
// clock already spent (elapsed ms since the start). A tree too small to
// reach a poll would otherwise run on past its time.
static bool IterationsDone(int64_t elapsed) {
    bool depth_done = depth_limit > 0 && iteration_depth >= depth_limit;
    return stop_requested || ((depth_done || ClockSpent(elapsed)) && !pondering);
}

static void WriteBestMove(Move best, Move ponder) {
    char best_text[MOVE_TEXT_SIZE], ponder_text[MOVE_TEXT_SIZE];
    if (best == 0) {
        // No legal move at the root: UCI's null move.
        printf("bestmove 0000\n");
        return;
    }
    MoveToText(best, best_text);
    if (ponder != 0) {
        MoveToText(ponder, ponder_text);
        printf("bestmove %s ponder %s\n", best_text, ponder_text);
    } else {
        printf("bestmove %s\n", best_text);
    }
}

// One info line of a finished iteration. rank is 0 for the plain line, or
// the line's place (1 for the best) when several lines are reported.
static void WriteInfoLine(int rank, int score, const Move* pv, int64_t elapsed, int64_t nps) {
    char pv_text[PV_TEXT_SIZE];
    PvToText(pv, pv_text);
    if (rank == 0)
        printf("info depth %d time %lld nodes %lld nps %lld score cp %d pv %s\n", iteration_depth,
               (long long)elapsed, (long long)node_count, (long long)nps, score, pv_text);
    else
        printf("info depth %d multipv %d time %lld nodes %lld nps %lld score cp %d pv %s\n",
               iteration_depth, rank, (long long)elapsed, (long long)node_count, (long long)nps,
               score, pv_text);
}

// The time since the search began; nps keeps its value when no time has
// passed.
static int64_t Elapsed(int64_t& nps) {
    int64_t elapsed = ClockMs() - start_time;
    if (elapsed != 0)
        nps = node_count / elapsed * 1000;
    return elapsed;
}

static bool Reporting() {
    return iteration_depth <= MAX_REPORTED_DEPTH && uci_output;
}

// After a level's test of a won position: the counters, killers and history
// start afresh, but the clock runs from the go command and a stop read
// during the test still holds.
static void RestartSearch() {
    ClearKillersHistory();
    node_count = 0;
    poll_count = 0;
    stop_flag = 0;
    iteration_depth = 1;
}

// Every search starts from empty killers and history and zeroed counters,
// with no stop read yet and its clock running from now.
static void StartSearch() {
    RestartSearch();
    stop_requested = 0;
    start_time = ClockMs();
}

// Ends a level's search: its node budget is dropped, and a search that
// pondered, or one with no limit at all, waits for ponderhit or stop before
// answering.
static void EndLevelSearch() {
    level_node_limit = 0;
    WaitForAnswer(!time_limited && move_time < 0 && depth_limit == 0 && node_limit == 0);
}

// The search of a level: iterations over the root lines up to the level's
// depth and nodes (or the go command's, or a stop), then the level's choice
// among the moves of the last finished one. Each iteration's info line gives
// the move the level would play after it, with its score and line, so the
// bestmove is the first move of the last line, as always. A search that
// pondered, or one with no limit at all, then waits for ponderhit or stop
// before answering.
static void RunLevelIterations(Position& pos) {
    StrengthLevel level = LevelForElo(strength_elo);
    uint64_t seed = pos.key ^ go_hash ^ ((uint64_t)new_game_count * 0x9E3779B97F4A7C15ULL);
    RestartSearch();
    // A level thinks for a share of the clock's time, as a player of its
    // rating does.
    if (time_limited)
        time_budget = time_budget * level.time_percent / 100;
    level_node_limit = level.nodes;
    int64_t nps = 0;
    int last_depth = level.depth;
    // A coin of its own, so that the choice's numbers stay as they are.
    uint64_t coin = seed ^ 0x5DEECE66DULL;
    if (level.deeper_percent > 0 && (int)(NextRandom(coin) % 100) < level.deeper_percent)
        last_depth++;
    if (depth_limit > 0 && depth_limit < last_depth)
        last_depth = depth_limit;

    LevelLine lines[MAX_MOVES];
    int count = GenLevelLines(pos, lines);
    int in_check = InCheck(pos, pos.side);
    Move pv[PV_SIZE], played[PV_SIZE];
    played[0] = 0;
    while (true) {
        int score = count == 0 ? (in_check ? -MATE_SCORE : 0)
                               : SearchLevelLines(pos, iteration_depth, level.margin, lines, count, pv);
        if (stop_flag)
            break;
        // The move the level would play now, with the same numbers at every
        // iteration; its line is the one reported.
        if (count == 0) {
            played[0] = 0;
        } else {
            uint64_t numbers = seed;
            int chosen = ChooseLevelLine(lines, count, level, numbers);
            if (chosen == 0) {
                for (int i = 0; (played[i] = pv[i]) != 0; i++) {
                }
            } else {
                played[0] = lines[chosen].move;
                played[1] = 0;
                score = lines[chosen].score;
            }
        }
        ExtractPv(pos, played);
        int64_t elapsed = Elapsed(nps);
        if (Reporting())
            WriteInfoLine(0, score, played, elapsed, nps);
        if (stop_requested || iteration_depth >= last_depth || node_count >= level.nodes
            || (GoLimitReached() && !pondering))
            break;
        iteration_depth++;
    }
    EndLevelSearch();
    if (uci_output)
        WriteBestMove(played[0], played[0] != 0 ? played[1] : 0);
}

void RunIterations(Position& pos) {
    // A level that is clearly winning plays the engine's own search: on a
    // clock for the engine's own time, otherwise on a node budget.
    bool converting = false;
    if (LevelApplies()) {
        StartSearch();
        converting = LevelConvertsInGame(pos);
        if (!converting) {
            RunLevelIterations(pos);
            return;
        }
    }
    // A converting level searches with the judging evaluation, which keeps
    // far more of a lead against a strong defender than the plain one;
    // against a bare king the plain one, which drives it to the edge, mates
    // sooner.
    bool judging = judge_eval_on;
    if (converting) {
        RestartSearch();
        level_node_limit = time_limited ? 0 : CONVERT_NODES;
        if (!BareKing(pos, pos.side ^ 1))
            judge_eval_on = true;
    } else {
        StartSearch();
    }
    // A level reports one line whatever MultiPV says.
    int wanted = converting ? 1 : multi_pv;
    root_line_count = 0;
    int64_t nps = 0;

    // The iteration under way; root_lines keeps the last finished one.
    static RootLine lines[MAX_ROOT_LINES];
    while (true) {
        int count = SearchRootLines(pos, iteration_depth, wanted, lines);
        // An unfinished iteration is thrown away.
        if (stop_flag)
            break;
        for (int i = 0; i < count; i++)
            root_lines[i] = lines[i];
        root_line_count = count;

        int64_t elapsed = Elapsed(nps);
        if (Reporting())
            for (int i = 0; i < count; i++)
                WriteInfoLine(wanted == 1 ? 0 : i + 1, lines[i].score, lines[i].pv, elapsed, nps);
        bool budget_spent = converting && level_node_limit > 0 && node_count >= level_node_limit;
        if (IterationsDone(elapsed) || budget_spent)
            break;
        iteration_depth++;
    }
    if (converting)
        EndLevelSearch();
    judge_eval_on = judging;

    // The first iteration is never stopped, so a line exists.
    const Move* pv = root_lines[0].pv;
    if (uci_output)
        WriteBestMove(pv[0], pv[0] != 0 ? pv[1] : 0);
}
