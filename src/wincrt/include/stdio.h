/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Standard input and output of the Windows builds' own C library: only
   what the engine calls. Both streams are unbuffered whatever setvbuf is
   told: a read takes no byte past the line it returns, every print is one
   write. */
#ifndef WINCRT_STDIO_H
#define WINCRT_STDIO_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WincrtStream FILE;

extern FILE* stdin;
extern FILE* stdout;

#define EOF (-1)
#define _IOFBF 0x0000
#define _IOLBF 0x0040
#define _IONBF 0x0004

int setvbuf(FILE* stream, char* buffer, int mode, size_t size);

/* Text mode, as the Windows C library reads: a carriage return followed by
   a line feed is read as the line feed alone. From a pipe, a line that
   waits whole is read in two calls (a look at the pipe and one read); a
   console or a file is read a byte at a time. */
char* fgets(char* buffer, int size, FILE* stream);

/* Conversions d i u x X c s p and %%, with the flags - 0 + space, a width
   and a precision (numbers or *), and the lengths hh h l ll z j t.
   Floating point is not provided. Line feeds are written as they are. */
int printf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

/* The compiler turns printf of a plain line into this. */
int puts(const char* text);

#ifdef __cplusplus
}
#endif

#endif
