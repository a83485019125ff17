// SPDX-License-Identifier: GPL-3.0-or-later
// Clock and pending-input test of the WebAssembly program. Its host
// (web/engine/host.mjs) keeps standard input as a queue of bytes that the
// program reads by the line, waiting on the queue when it is empty.
#include "uci/platform.h"

#include <time.h>

// The host's clock: performance.now() in a browser and in Node.
int64_t ClockMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Nonzero when the queue holds a whole line, or input has ended.
__attribute__((import_module("pelimora"), import_name("input_pending"))) int HostInputPending();

// A line, not just a byte: a poll never waits for the rest of a line the
// peer is still writing. At end of input the read that follows fails.
bool InputAvailable() {
    return HostInputPending() != 0;
}
