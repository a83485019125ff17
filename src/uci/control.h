// SPDX-License-Identifier: GPL-3.0-or-later
// Search control: the globals through which the go command, the driver and
// the search steer one search, and the input poll that lets a running
// search hear "stop", "ponderhit", "isready" and "quit".
#pragma once

#include <stdint.h>

const int POLL_INTERVAL = 4096;  // nodes between two polls
const int POLL_LINE_SIZE = 80;   // a poll reads at most 79 characters of a line

// Set by the go command
extern int pondering;        // 1 while a time-out does not stop the search
extern int time_limited;     // 1 when time_budget applies
extern int64_t time_budget;  // thinking time in ms from start_time
extern int depth_limit;      // last iteration to run, 0 for none
extern int64_t node_limit;   // nodes after which to stop, 0 for none
extern int64_t move_time;    // ms after which to stop, -1 for none
extern uint64_t go_hash;     // hash of the go command's words, for a level's seed

// The strength options (setoption), and the ucinewgame count that a
// level's seed takes in so that games differ
extern int limit_strength;       // UCI_LimitStrength
extern int strength_elo;         // UCI_Elo
extern int new_game_count;
// Counts the position commands that do not continue the game of the one
// before: another start, or a move list that is not the last one's with
// moves added. A level's converting holds only within one game line.
extern int game_line_count;

// Set by the option MultiPV: the lines each iteration searches and reports
extern int multi_pv;

// Set by the driver and the search
extern int64_t level_node_limit; // a level's nodes, which end the search even while pondering
extern int64_t start_time;
extern int iteration_depth;
extern int64_t node_count;
extern int poll_count;
extern int stop_flag;        // once set, every node returns at once

// Requests read by the poll. A stop read during the first iteration is
// kept until that iteration has finished.
extern int stop_requested;
extern int quit_requested;   // "quit" or end of input: stop, answer, exit

// Tools that search without a peer turn the input test off.
extern int input_polling;
// 0 keeps the driver's info and bestmove lines off standard output.
extern int uci_output;

// True when the go command's clock budget or movetime is used up `elapsed`
// ms after the start (whether or not the search ponders).
bool ClockSpent(int64_t elapsed);

// True when the go command's clock budget, movetime or nodes are used up
// (whether or not the search ponders). The poll looks at it, and a level's
// driver after each iteration too, since those may end between polls.
bool GoLimitReached();

// Reads a pending line, if any, acts on it, then looks at the clock and
// limits and sets stop_flag when the search has to end (never during the
// first iteration). Called every POLL_INTERVAL nodes.
void PollInput();

// Counts one node of the search (AlphaBeta and QSearch alike) and, every
// POLL_INTERVAL nodes, calls PollInput; true when the search has to stop.
inline bool CountNodeAndPoll() {
    node_count++;
    if (++poll_count < POLL_INTERVAL)
        return false;
    PollInput();
    if (stop_flag)
        return true;
    poll_count = 0;
    return false;
}

// After a level's search has ended while the search must not answer yet:
// reads lines (waiting for each) until "stop", "quit" or the end of input, or
// until "ponderhit" unless until_stop is set; "isready" is answered.
void WaitForAnswer(bool until_stop);
