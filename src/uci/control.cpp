// SPDX-License-Identifier: GPL-3.0-or-later
// Search-control state and the input poll.
#include "uci/control.h"

#include <stdio.h>
#include <string.h>

#include "search/level.h"
#include "uci/loop.h"
#include "uci/platform.h"

int pondering;
int time_limited;
int64_t time_budget;
int depth_limit;
int64_t node_limit;
int64_t move_time = -1;
int multi_pv = 1;
uint64_t go_hash;
int limit_strength;
int strength_elo = ELO_DEFAULT;
int new_game_count;
int game_line_count;
int64_t level_node_limit;
int64_t start_time;
int iteration_depth;
int64_t node_count;
int poll_count;
int stop_flag;
int stop_requested;
int quit_requested;
int input_polling = 1;
int uci_output = 1;

// One pending line: "stop" and "quit" end the search, "ponderhit" ends
// pondering, "isready" is answered at once; anything else is dropped.
static void ReadPendingLine() {
    char line[POLL_LINE_SIZE];
    int got = ReadInputLine(line, sizeof line);
    if (got == LINE_NONE) {
        // The peer has gone: answer and leave instead of searching on.
        quit_requested = 1;
        stop_requested = 1;
    } else if (got == LINE_TOO_LONG) {
        // No command the poll knows is that long.
    } else if (strcmp(line, "stop") == 0) {
        stop_requested = 1;
    } else if (strcmp(line, "ponderhit") == 0) {
        pondering = 0;
    } else if (strcmp(line, "isready") == 0) {
        printf("readyok\n");
    } else if (strcmp(line, "quit") == 0) {
        quit_requested = 1;
        stop_requested = 1;
    }
}

void WaitForAnswer(bool until_stop) {
    while (!stop_requested && (pondering || until_stop))
        ReadPendingLine();
}

bool ClockSpent(int64_t elapsed) {
    return (time_limited && elapsed >= time_budget) || (move_time >= 0 && elapsed >= move_time);
}

bool GoLimitReached() {
    return ClockSpent(ClockMs() - start_time) || (node_limit > 0 && node_count >= node_limit);
}

void PollInput() {
    if (input_polling && InputAvailable())
        ReadPendingLine();

    bool limit_reached = GoLimitReached() || (depth_limit > 0 && iteration_depth > depth_limit);
    bool level_done = level_node_limit > 0 && node_count >= level_node_limit;
    if (iteration_depth > 1 && (stop_requested || level_done || (limit_reached && !pondering)))
        stop_flag = 1;
}
