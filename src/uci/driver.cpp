// SPDX-License-Identifier: GPL-3.0-or-later
// The search driver: iterative deepening with one info line per finished
// iteration, then the bestmove line.
#include <stdio.h>

#include "board/attacks.h"
#include "movegen/history.h"
#include "search/level.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/commands.h"
#include "uci/control.h"
#include "uci/movetext.h"
#include "uci/platform.h"

// Info lines stop at this depth; the search goes on silently.
static const int MAX_REPORTED_DEPTH = 63;

// Whether the driver ends the search after a finished iteration: a stop
// read during it (kept from the first iteration), or the depth limit.
static bool IterationsDone() {
    return stop_requested || (depth_limit > 0 && iteration_depth >= depth_limit && !pondering);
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

// The lines of one finished iteration. With one line the info line is the
// plain one; with more, each names its rank with multipv.
static void WriteLines(int64_t elapsed, int64_t nps) {
    char pv_text[PV_TEXT_SIZE];
    for (int i = 0; i < root_line_count; i++) {
        PvToText(root_lines[i].pv, pv_text);
        if (multi_pv == 1)
            printf("info depth %d time %lld nodes %lld nps %lld score cp %d pv %s\n",
                   iteration_depth, (long long)elapsed, (long long)node_count, (long long)nps,
                   root_lines[i].score, pv_text);
        else
            printf("info depth %d multipv %d time %lld nodes %lld nps %lld score cp %d pv %s\n",
                   iteration_depth, i + 1, (long long)elapsed, (long long)node_count,
                   (long long)nps, root_lines[i].score, pv_text);
    }
}

// The info line of a finished iteration; nps keeps its value when no time
// has passed.
static void WriteInfo(int score, const Move* pv, int64_t& nps) {
    char pv_text[PV_TEXT_SIZE];
    PvToText(pv, pv_text);
    int64_t elapsed = ClockMs() - start_time;
    if (elapsed != 0)
        nps = node_count / elapsed * 1000;
    if (iteration_depth <= MAX_REPORTED_DEPTH && uci_output)
        printf("info depth %d time %lld nodes %lld nps %lld score cp %d pv %s\n", iteration_depth,
               (long long)elapsed, (long long)node_count, (long long)nps, score, pv_text);
}

// The go command's nodes, movetime or clock used up: a level looks at them
// after each iteration too, since its iterations may end between polls.
static bool GoLimitReached() {
    int64_t elapsed = ClockMs() - start_time;
    return (node_limit > 0 && node_count >= node_limit) || (move_time >= 0 && elapsed >= move_time)
           || (time_limited && elapsed >= time_budget);
}

bool LevelApplies() {
    return limit_strength && strength_elo < ELO_MAX;
}

// The search of a level: iterations over the root lines up to the level's
// depth and nodes (or the go command's, or a stop), then the level's choice
// among the moves of the last finished one. When that is not the best move,
// one more info line gives its score and line, so that the bestmove is the
// first move of the last line, as always. A search that pondered, or one
// with no limit at all, then waits for ponderhit or stop before answering.
static void RunLevelIterations(Position& pos) {
    StrengthLevel level = LevelForElo(strength_elo);
    uint64_t seed = pos.key ^ go_hash ^ ((uint64_t)new_game_count * 0x9E3779B97F4A7C15ULL);
    ClearKillersHistory();
    node_count = 0;
    poll_count = 0;
    stop_flag = 0;
    stop_requested = 0;
    start_time = ClockMs();
    iteration_depth = 1;
    level_node_limit = level.nodes;
    int64_t nps = 0;
    int last_depth = level.depth;
    if (depth_limit > 0 && depth_limit < last_depth)
        last_depth = depth_limit;

    LevelLine lines[MAX_MOVES], finished[MAX_MOVES];
    int count = GenLevelLines(pos, lines);
    int in_check = InCheck(pos, pos.side);
    Move pv[PV_SIZE];
    while (true) {
        int score = count == 0 ? (in_check ? -MATE_SCORE : 0)
                               : SearchLevelLines(pos, iteration_depth, level.margin, lines, count, pv);
        if (stop_flag)
            break;
        if (count == 0)
            pv[0] = 0;
        for (int i = 0; i < count; i++)
            finished[i] = lines[i];
        ExtractPv(pos, pv);
        WriteInfo(score, pv, nps);
        if (stop_requested || iteration_depth >= last_depth || node_count >= level.nodes
            || (GoLimitReached() && !pondering))
            break;
        iteration_depth++;
    }
    if (stop_flag)
        iteration_depth--;
    level_node_limit = 0;

    Move best = 0, ponder = 0;
    if (count > 0) {
        int chosen = ChooseLevelLine(finished, count, level, seed);
        pv[0] = finished[chosen].move;
        pv[1] = 0;
        ExtractPv(pos, pv);
        if (chosen != 0)
            WriteInfo(finished[chosen].score, pv, nps);
        best = pv[0];
        ponder = pv[1];
    }
    bool unlimited = !time_limited && move_time < 0 && depth_limit == 0 && node_limit == 0;
    WaitForAnswer(unlimited);
    if (uci_output)
        WriteBestMove(best, ponder);
}

void RunIterations(Position& pos) {
    if (LevelApplies()) {
        RunLevelIterations(pos);
        return;
    }
    ClearKillersHistory();
    node_count = 0;
    poll_count = 0;
    stop_flag = 0;
    stop_requested = 0;
    start_time = ClockMs();
    iteration_depth = 1;
    root_line_count = 0;
    int64_t nps = 0;

    // The iteration under way; root_lines keeps the last finished one.
    static RootLine lines[MAX_ROOT_LINES];
    while (true) {
        int count = SearchRootLines(pos, iteration_depth, multi_pv, lines);
        // An unfinished iteration is thrown away.
        if (stop_flag)
            break;
        for (int i = 0; i < count; i++)
            root_lines[i] = lines[i];
        root_line_count = count;

        int64_t elapsed = ClockMs() - start_time;
        if (elapsed != 0)
            nps = node_count / elapsed * 1000;
        if (iteration_depth <= MAX_REPORTED_DEPTH && uci_output)
            WriteLines(elapsed, nps);
        if (IterationsDone())
            break;
        iteration_depth++;
    }

    // The first iteration is never stopped, so a line exists.
    const Move* pv = root_lines[0].pv;
    if (uci_output)
        WriteBestMove(pv[0], pv[0] != 0 ? pv[1] : 0);
}
