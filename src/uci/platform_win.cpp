// SPDX-License-Identifier: GPL-3.0-or-later
// Clock and pending-input test of the Windows builds.
#ifndef _WIN32
#error "platform_win.cpp is for the Windows builds; Linux builds use platform_linux.cpp"
#endif

#include "uci/platform.h"

#include <wincrt_input.h>

// The few kernel32 calls used here, declared by hand: the build needs no
// Windows headers. DWORD is 32 bits on both Windows targets.
extern "C" {
typedef void* HANDLE;
typedef unsigned long DWORD;
typedef int BOOL;

__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD std_handle);
__declspec(dllimport) BOOL __stdcall GetConsoleMode(HANDLE console, DWORD* mode);
__declspec(dllimport) BOOL __stdcall SetConsoleMode(HANDLE console, DWORD mode);
__declspec(dllimport) BOOL __stdcall FlushConsoleInputBuffer(HANDLE console);
__declspec(dllimport) BOOL __stdcall GetNumberOfConsoleInputEvents(HANDLE console, DWORD* events);
// LARGE_INTEGER is a 64-bit integer in a union; a plain one is passed alike.
__declspec(dllimport) BOOL __stdcall QueryPerformanceCounter(long long* count);
__declspec(dllimport) BOOL __stdcall QueryPerformanceFrequency(long long* frequency);
}

static const DWORD STD_INPUT_HANDLE = (DWORD)-10;
static const DWORD ENABLE_WINDOW_INPUT = 0x8;
static const DWORD ENABLE_MOUSE_INPUT = 0x10;

// Wall time from the performance counter, which never goes back and does
// not wrap in the life of a process. Split so that count * 1000 cannot
// overflow whatever the counter's frequency.
int64_t ClockMs() {
    static long long frequency;
    if (frequency == 0)
        QueryPerformanceFrequency(&frequency);
    long long count;
    QueryPerformanceCounter(&count);
    return (int64_t)(count / frequency * 1000 + count % frequency * 1000 / frequency);
}

// Set up at the first test and kept for the life of the process.
static int input_ready;
static HANDLE input_handle;
static int input_is_pipe;  // not a console: a pipe or a file

// A pipe: the C library says whether a whole line of it waits, for it
// holds what it has read; the start of a line whose line feed has not come
// is no input yet, or the read would wait for the rest while the search
// waits with it (wincrt_input.h). A file, and anything else the library
// reads a byte at a time, counts as pending input: the read that follows
// returns at once (a line, or the end of input), and a read that may wait
// is still better than a search that never hears "stop". A console counts
// key events; a key press and its release make two, so one event alone is
// not a line yet.
bool InputAvailable() {
    if (!input_ready) {
        input_ready = 1;
        input_handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode;
        if (!GetConsoleMode(input_handle, &mode)) {
            input_is_pipe = 1;
        } else {
            input_is_pipe = 0;
            // Only keyboard events are queued from now on, and those typed
            // before the first search are dropped.
            SetConsoleMode(input_handle, mode & ~(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
            FlushConsoleInputBuffer(input_handle);
        }
    }
    if (input_is_pipe)
        return wincrt_input_waiting() != 0;  // -1, not a pipe: pending
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(input_handle, &events);
    return events > 1;
}
