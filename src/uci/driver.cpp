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

void RunIterations(Position& pos) {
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
