// SPDX-License-Identifier: GPL-3.0-or-later
// The go command: pondering, the side to move's clock, the fixed limits.
#include <string.h>

#include "search/level.h"
#include "uci/budget.h"
#include "uci/commands.h"
#include "uci/control.h"
#include "uci/driver.h"
#include "uci/loop.h"

void HandleGo(Position& pos, const char* rest) {
    pondering = 0;
    time_limited = 0;
    depth_limit = 0;
    node_limit = 0;
    move_time = -1;
    int time = 0, increment = 0, moves_to_go = 0;
    bool white = pos.side == WHITE;
    go_hash = TextHash(rest);

    // A clock word of the side not to move leaves its value to be read as
    // a word of its own, which matches nothing.
    char word[TOKEN_SIZE], value[TOKEN_SIZE];
    while (true) {
        rest = ReadToken(rest, word);
        if (word[0] == '\0')
            break;
        if (strcmp(word, "ponder") == 0) {
            pondering = 1;
        } else if (strcmp(word, white ? "wtime" : "btime") == 0) {
            rest = ReadToken(rest, value);
            time_limited = 1;
            time = ParseInt(value);
        } else if (strcmp(word, white ? "winc" : "binc") == 0) {
            rest = ReadToken(rest, value);
            increment = ParseInt(value);
        } else if (strcmp(word, "movestogo") == 0) {
            rest = ReadToken(rest, value);
            moves_to_go = ParseInt(value);
        } else if (strcmp(word, "depth") == 0) {
            rest = ReadToken(rest, value);
            int depth = ParseInt(value);
            depth_limit = depth < 1 ? 1 : depth;
        } else if (strcmp(word, "nodes") == 0) {
            rest = ReadToken(rest, value);
            int64_t nodes = ParseNumber(value);
            node_limit = nodes < 1 ? 1 : nodes;
        } else if (strcmp(word, "movetime") == 0) {
            rest = ReadToken(rest, value);
            int64_t ms = ParseNumber(value);
            move_time = ms < 0 ? 0 : ms;
        }
    }

    if (time_limited)
        time_budget = ComputeBudget(time, increment, moves_to_go);
    RunIterations(pos);
}
