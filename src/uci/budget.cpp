// SPDX-License-Identifier: GPL-3.0-or-later
// The thinking time of one move.
#include "uci/budget.h"

int64_t ComputeBudget(int time, int increment, int moves_to_go) {
    // In 64 bits, so no clock, increment or move count can overflow.
    int64_t t = (int64_t)time * 95 / 100;
    int64_t b = moves_to_go != 0
                    ? (t + (int64_t)increment * (moves_to_go - (int64_t)1)) / moves_to_go
                    : (t + (int64_t)increment * 29) / 30;
    int64_t budget = b < t ? b : t;
    int64_t usable = (int64_t)time - CLOCK_RESERVE_MS;
    if (budget > usable)
        budget = usable;
    // Down to a few increments above the reserve, a move spends a share of
    // what is left there instead of a whole increment: the clock then
    // settles well above the reserve, with room for a late answer.
    if (increment > 0 && usable < (int64_t)increment * LOW_CLOCK_INCREMENTS
        && budget > usable / LOW_CLOCK_INCREMENTS)
        budget = usable / LOW_CLOCK_INCREMENTS;
    return budget < 0 ? 0 : budget;
}
