// SPDX-License-Identifier: GPL-3.0-or-later
// The thinking time of one move, from the side to move's clock.
#pragma once

#include <stdint.h>

// Milliseconds of the clock that the budget never touches, for what the
// engine's own clock does not see: reading the go line, and after the
// budget has run out the way back to the GUI (the nodes up to the next
// poll, writing the bestmove line, the pipe and the GUI reading it).
// Natively that takes a millisecond or two; under wine about 7 ms, and on
// a loaded host now and then 20 to 50 ms. At a clock near one increment
// 95 % of it leaves too little for that, and the game is lost on time.
// 50 ms still leaves 95 % of a clock of 1 s or more; at an increment the
// engine thinks about one increment a move either way, the reserve only
// stays on its clock.
const int CLOCK_RESERVE_MS = 50;

// With an increment, a clock less than this many increments above the
// reserve gives a budget of at most this share of what is above it. A
// move that spends the whole increment keeps the clock near the reserve
// plus one increment (70 ms at 2 s + 20 ms), where one answer 50 ms late
// is nearly a loss. Spent a quarter at a time, the clock settles where a
// quarter of what is above the reserve and what a move costs beyond its
// budget make one increment: near 125 ms natively at 2 s + 20 ms.
const int LOW_CLOCK_INCREMENTS = 4;

// Thinking time for one move: 95 % of the clock spread over the moves to
// the next control (30 when none is given) plus the increments that arrive
// before the last of them, never above 95 % of the clock nor above the
// clock less CLOCK_RESERVE_MS, and never below 0. With an increment and a
// clock less than LOW_CLOCK_INCREMENTS increments above the reserve, never
// above 1 / LOW_CLOCK_INCREMENTS of what is above the reserve.
int64_t ComputeBudget(int time, int increment, int moves_to_go);
