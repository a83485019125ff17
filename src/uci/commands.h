// Handlers of the commands that take arguments; each gets the rest of the
// line after the command word.
#pragma once

#include <stdint.h>

#include "board/types.h"

void HandleSetOption(const char* rest);
void HandlePosition(Position& pos, const char* rest);
void HandleGo(Position& pos, const char* rest);

// Thinking time for one move: 95 % of the clock spread over the moves to
// the next control (30 when none is given) plus the increments that arrive
// before the last of them, never above 95 % of the clock.
int64_t ComputeBudget(int time, int increment, int moves_to_go);

// Iterative deepening on pos until the search is stopped; writes one info
// line per finished iteration and the bestmove line.
void RunIterations(Position& pos);
