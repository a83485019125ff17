// SPDX-License-Identifier: GPL-3.0-or-later
// The search driver of one go command.
#pragma once

#include "board/types.h"

// Iterative deepening on pos until the search is stopped; writes one info
// line per finished iteration and the bestmove line.
void RunIterations(Position& pos);
