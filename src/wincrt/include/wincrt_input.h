/* SPDX-License-Identifier: GPL-3.0-or-later */
/* What the Windows builds' own C library adds to standard C for the test
   for pending input: whether a whole line of standard input waits.

   The test cannot look into the pipe itself: the start of a line whose
   line feed has not come would count as input there, and the read that
   follows would wait for the rest. From a pipe that can be looked into
   (PeekNamedPipe), the library reads what waits into a buffer of its own
   and tells whether a line feed is among it; the writer's pipe is thus
   drained, and the writer never waits on a full pipe while the engine
   searches. A pipe that cannot be looked into (a Unix pipe under wine; a
   look that fails for a passing reason) is read by a thread of the
   library's own into the same buffer. The reads of standard input take
   from the buffer first. The engine itself stays on one thread. */
#ifndef WINCRT_INPUT_H
#define WINCRT_INPUT_H

#ifdef __cplusplus
extern "C" {
#endif

/* For a pipe: 1 when a whole line waits, or the input has ended (the
   writer has gone), and 0 when neither: the start of a line whose line
   feed has not come is no input yet, so a read never waits after this
   said 1. A line longer than the library's buffer (64 KB) keeps only its
   start there, as much as the buffer holds but a byte, and its line feed.
   -1 for standard input that is not a pipe (a file, a device), whose read
   never waits, or a pipe the library reads a byte at a time because it
   could not start its thread. */
int wincrt_input_waiting(void);

#ifdef __cplusplus
}
#endif

#endif
