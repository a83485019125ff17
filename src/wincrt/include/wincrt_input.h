/* SPDX-License-Identifier: GPL-3.0-or-later */
/* What the Windows builds' own C library adds to standard C for the test
   for pending input: standard input read ahead.

   From a pipe that can be looked into (PeekNamedPipe), the library takes no
   byte past the line it returns, and the test looks into the pipe. A pipe
   that cannot be looked into (a Unix pipe under wine; a look that fails
   for a passing reason) is read instead by a thread of the library's own,
   which puts what it reads into a buffer of the library's; the reads of
   standard input take it from there, and the test asks the library. The
   engine itself stays on one thread. */
#ifndef WINCRT_INPUT_H
#define WINCRT_INPUT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Standard input from now on read ahead, if it is not already. Returns 0
   when no thread can be had (the input is then read as before). */
int wincrt_read_input_ahead(void);

/* -1 when standard input is not read ahead (what waits is still with the
   system); else 1 when a whole line waits in the library, or the input has
   ended, and 0 when neither: the start of a line whose line feed has not
   come is no input yet, so a read never waits after this said 1. A line
   longer than the library's buffer (64 KB) keeps only its start there, as
   much as the buffer holds but a byte, and its line feed. */
int wincrt_input_waiting(void);

#ifdef __cplusplus
}
#endif

#endif
