/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The heap and process exit on kernel32. */
#include <stdlib.h>

#include "kernel32.h"

/* One mapping per block: the engine's only allocation is the transposition
   table, made again on every resize. A size the system cannot map gives
   NULL, and the caller tries a smaller one. */
void* malloc(size_t size) {
    if (size == 0)
        size = 1;
    return VirtualAlloc(NULL, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void free(void* block) {
    if (block)
        VirtualFree(block, 0, MEM_RELEASE);
}

void exit(int status) {
    ExitProcess((unsigned int)status);
}
