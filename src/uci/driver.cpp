// SPDX-License-Identifier: GPL-3.0-or-later
// The search driver: iterative deepening with one info line per finished
// iteration, then the bestmove line.
#include <stdio.h>

#include "movegen/history.h"
#include "search/search.h"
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

void RunIterations(Position& pos) {
    ClearKillersHistory();
    node_count = 0;
    poll_count = 0;
    stop_flag = 0;
    stop_requested = 0;
    start_time = ClockMs();
    iteration_depth = 1;
    Move best = 0, ponder = 0;
    int64_t nps = 0;

    Move pv[PV_SIZE];
    char pv_text[PV_TEXT_SIZE];
    while (true) {
        int score = AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, iteration_depth, pv, 1);
        // An unfinished iteration is thrown away.
        if (stop_flag)
            break;

        ExtractPv(pos, pv);
        best = pv[0];
        ponder = best != 0 ? pv[1] : 0;
        PvToText(pv, pv_text);

        int64_t elapsed = ClockMs() - start_time;
        if (elapsed != 0)
            nps = node_count / elapsed * 1000;
        if (iteration_depth <= MAX_REPORTED_DEPTH && uci_output)
            printf("info depth %d time %lld nodes %lld nps %lld score cp %d pv %s\n",
                   iteration_depth, (long long)elapsed, (long long)node_count, (long long)nps,
                   score, pv_text);
        if (IterationsDone())
            break;
        iteration_depth++;
    }

    if (uci_output)
        WriteBestMove(best, ponder);
}
