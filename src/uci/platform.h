// SPDX-License-Identifier: GPL-3.0-or-later
// The two things that differ between the Windows and the Linux builds:
// the clock and the test for pending input. Each platform has its own file.
#pragma once

#include <stdint.h>

// Milliseconds of a monotonic wall clock; only differences are used.
int64_t ClockMs();

// True when standard input holds data that can be read now, without waiting.
bool InputAvailable();
