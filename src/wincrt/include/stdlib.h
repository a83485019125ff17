/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The heap and process exit of the Windows builds' own C library. */
#ifndef WINCRT_STDLIB_H
#define WINCRT_STDLIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every block is mapped from the system on its own: made for a few large
   blocks (the transposition table), not for many small ones. Returns NULL
   when the memory cannot be had. The memory comes zeroed. */
void* malloc(size_t size);
void free(void* block);

/* Ends the process at once; there are no exit handlers and no buffers. */
void exit(int status) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif

#endif
