/* SPDX-License-Identifier: GPL-3.0-or-later */
/* relay.exe ENGINE [ARGUMENTS]: starts a Windows program with a Windows
   pipe on its standard input, copies our standard input into that pipe and
   lets the program write to our standard output directly; ends with the
   program's exit status.

   A test tool for running the Windows builds under wine: there, a Unix pipe
   on standard input does not support PeekNamedPipe, so the engine would
   take every poll for pending input and block in the read. On a pipe made
   by CreatePipe the poll sees no bytes until a line is written, as on
   Windows. When our input ends, the pipe is closed, and the engine sees
   its writer gone. Built with the ordinary mingw runtime; not shipped. */
#include <windows.h>

static HANDLE pipe_write;

static DWORD WINAPI CopyInput(void* unused) {
    (void)unused;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    DWORD got;
    while (ReadFile(in, buffer, sizeof buffer, &got, NULL) && got > 0) {
        for (DWORD done = 0; done < got;) {
            DWORD written;
            if (!WriteFile(pipe_write, buffer + done, got - done, &written, NULL))
                goto closed;
            done += written;
        }
    }
closed:
    CloseHandle(pipe_write);
    return 0;
}

/* Our command line without our own program name: the engine's. */
static char* EngineCommandLine(void) {
    char* p = GetCommandLineA();
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++) {
        }
        if (*p)
            p++;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            p++;
    }
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

static HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = NULL;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

int main(void) {
    char* command = EngineCommandLine();
    if (!*command) {
        static const char usage[] = "usage: relay.exe ENGINE [ARGUMENTS]\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), usage, sizeof usage - 1, &written, NULL);
        return 2;
    }

    SECURITY_ATTRIBUTES inherit = { sizeof inherit, NULL, TRUE };
    HANDLE pipe_read;
    if (!CreatePipe(&pipe_read, &pipe_write, &inherit, 0))
        return 2;
    SetHandleInformation(pipe_write, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipe_read;
    startup.hStdOutput = Inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process))
        return 2;
    /* Only the engine holds the reading end now, and only we the writing
       end: closing ours is its end of input. */
    CloseHandle(pipe_read);
    CloseHandle(process.hThread);

    CreateThread(NULL, 0, CopyInput, NULL, 0, NULL);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    ExitProcess(status);
}
