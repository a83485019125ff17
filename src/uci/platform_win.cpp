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
__declspec(dllimport) DWORD __stdcall GetLastError();
__declspec(dllimport) DWORD __stdcall GetFileType(HANDLE file);
__declspec(dllimport) BOOL __stdcall PeekNamedPipe(HANDLE pipe, void* buffer, DWORD size,
                                                   DWORD* read, DWORD* available, DWORD* left);
// LARGE_INTEGER is a 64-bit integer in a union; a plain one is passed alike.
__declspec(dllimport) BOOL __stdcall QueryPerformanceCounter(long long* count);
__declspec(dllimport) BOOL __stdcall QueryPerformanceFrequency(long long* frequency);
}

static const DWORD STD_INPUT_HANDLE = (DWORD)-10;
static const DWORD ENABLE_WINDOW_INPUT = 0x8;
static const DWORD ENABLE_MOUSE_INPUT = 0x10;
static const DWORD ERROR_BROKEN_PIPE = 109;
static const DWORD FILE_TYPE_DISK = 1;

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

// A pipe reports the bytes waiting in it. A file fails the pipe test, and
// so does a pipe whose writer has gone: both count as pending input, and
// the read that follows returns at once (a line, or the end of input). A
// pipe that cannot be looked into for any other reason (a Unix pipe under
// wine; a look that fails in passing) must not count as pending, or the
// read would wait for the next line while the search waits with it: from
// then on the C library reads that pipe ahead, on a thread of its own, and
// says whether a whole line waits in its buffer. A console counts key
// events; a key press and its release make two, so one event alone is not
// a line yet.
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
    if (input_is_pipe) {
        int waiting = wincrt_input_waiting();
        if (waiting >= 0)
            return waiting != 0;
        DWORD available = 0;
        if (PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr))
            return available > 0;
        if (GetLastError() == ERROR_BROKEN_PIPE || GetFileType(input_handle) == FILE_TYPE_DISK)
            return true;
        // Without a thread, the read that may wait is still better than a
        // search that never hears "stop".
        if (!wincrt_read_input_ahead())
            return true;
        return wincrt_input_waiting() != 0;
    }
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(input_handle, &events);
    return events > 1;
}
