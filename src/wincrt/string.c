/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Memory and string functions. memset and memcpy move whole words with the
   string instructions: clearing a table of gigabytes must take a fraction
   of a second, not several seconds. */
#include <stdint.h>
#include <string.h>

#if defined(__x86_64__)
#define STORE_WORDS "rep stosq"
#define MOVE_WORDS "rep movsq"
#elif defined(__i386__)
#define STORE_WORDS "rep stosl"
#define MOVE_WORDS "rep movsl"
#else
#error "the string functions are written for x86 and x86-64"
#endif

void* memset(void* block, int value, size_t size) {
    void* p = block;
    size_t word = (unsigned char)value * (size_t)0x0101010101010101ULL;
    size_t words = size / sizeof(size_t), rest = size % sizeof(size_t);
    __asm__ volatile(STORE_WORDS : "+D"(p), "+c"(words) : "a"(word) : "memory");
    __asm__ volatile("rep stosb" : "+D"(p), "+c"(rest) : "a"(word) : "memory");
    return block;
}

void* memcpy(void* to, const void* from, size_t size) {
    void* p = to;
    size_t words = size / sizeof(size_t), rest = size % sizeof(size_t);
    __asm__ volatile(MOVE_WORDS : "+D"(p), "+S"(from), "+c"(words) : : "memory");
    __asm__ volatile("rep movsb" : "+D"(p), "+S"(from), "+c"(rest) : : "memory");
    return to;
}

/* Copies forward whenever the target does not start inside the source;
   otherwise from the end, a byte at a time (the engine only moves its key
   history down). */
void* memmove(void* to, const void* from, size_t size) {
    if ((uintptr_t)to - (uintptr_t)from >= size)
        return memcpy(to, from, size);
    unsigned char* t = (unsigned char*)to;
    const unsigned char* f = (const unsigned char*)from;
    while (size > 0) {
        size--;
        t[size] = f[size];
    }
    return to;
}

size_t strlen(const char* text) {
    const char* p = text;
    while (*p)
        p++;
    return (size_t)(p - text);
}

int strcmp(const char* a, const char* b) {
    while (*a && *a == *b)
        a++, b++;
    return (unsigned char)*a - (unsigned char)*b;
}

char* strchr(const char* text, int c) {
    for (;; text++) {
        if (*text == (char)c)
            return (char*)text;
        if (*text == '\0')
            return NULL;
    }
}
