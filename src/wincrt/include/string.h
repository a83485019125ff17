/* SPDX-License-Identifier: GPL-3.0-or-later */
/* String and memory functions of the Windows builds' own C library. */
#ifndef WINCRT_STRING_H
#define WINCRT_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* to, const void* from, size_t size);
void* memmove(void* to, const void* from, size_t size);
void* memset(void* block, int value, size_t size);
size_t strlen(const char* text);
int strcmp(const char* a, const char* b);
char* strchr(const char* text, int c);

#ifdef __cplusplus
}
#endif

#endif
