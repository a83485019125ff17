// SPDX-License-Identifier: GPL-3.0-or-later
// Clock and pending-input test of the Linux builds.
#ifdef _WIN32
#error "platform_linux.cpp is for the Linux builds; Windows builds use platform_win.cpp"
#endif

#include "uci/platform.h"

#include <sys/select.h>
#include <time.h>

// Wall time, not processor time: UCI clocks run on the wall, and a starved
// engine must not overrun its clock.
int64_t ClockMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// select on descriptor 0 with a zero timeout. At end of input the
// descriptor reads as ready, and the read that follows fails.
bool InputAvailable() {
    fd_set read_set;
    FD_ZERO(&read_set);
    FD_SET(0, &read_set);
    struct timeval timeout = { 0, 0 };
    return select(1, &read_set, nullptr, nullptr, &timeout) > 0 && FD_ISSET(0, &read_set);
}
