/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Process entry of the Windows builds: no command line, no environment,
   no exit handlers. main's status ends the process. */
#include "kernel32.h"

int main(void);

typedef void (*Constructor)(void);

/* The linker's list of constructors: a first word of -1, the
   constructors, then 0. */
extern Constructor __CTOR_LIST__[];

/* GCC calls this at the start of main. The engine has no global objects
   with constructors; any that appear are run all the same, last first. */
void __main(void);
void __main(void) {
    static int done;
    if (done)
        return;
    done = 1;
    size_t n = 0;
    while (__CTOR_LIST__[n + 1])
        n++;
    for (; n > 0; n--)
        __CTOR_LIST__[n]();
}

/* The 32-bit entry is called with the stack aligned to 4 bytes only. */
__attribute__((force_align_arg_pointer, noreturn)) void mainCRTStartup(void);
void mainCRTStartup(void) {
    ExitProcess((unsigned int)main());
}
