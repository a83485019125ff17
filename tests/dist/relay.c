/* SPDX-License-Identifier: GPL-3.0-or-later */
/* relay.exe ENGINE [ARGUMENTS]: starts a Windows program with a Windows
   pipe on its standard input, copies our standard input into that pipe and
   lets the program write to our standard output directly; ends with the
   program's exit status.

   A test tool for running the Windows builds under wine: there a Unix
   pipe on standard input cannot be looked into with PeekNamedPipe, and
   the engine's C library reads it ahead on a thread of its own. On a pipe
   made by CreatePipe the engine reads as from a GUI's pipe on Windows: it
   looks into the pipe, and its poll sees no input until a whole line
   is written. When our input ends, the pipe is closed, and the engine sees
   its writer gone. Built with the ordinary mingw runtime; not shipped.

   When the environment names a file in PELIMORA_RELAY_STARTED, the relay
   creates it before it reads any input: run-win.sh tells by it a start
   that wine never made from one that ran, and makes the first again. */
#include <windows.h>

static HANDLE pipe_write;

/* Read failures after which our input is gone for good. */
static int InputGone(DWORD error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED
           || error == ERROR_NO_DATA || error == ERROR_INVALID_HANDLE
           || error == ERROR_HANDLE_EOF;
}

/* Copies our input into the engine's pipe until our input ends, then
   closes the pipe: the engine's end of input. A read of no bytes is the
   end only where no write of no bytes can have caused it: on a pipe that
   cannot be looked into (a Unix pipe under wine), or when the look says
   that the writer has gone. A read that fails for another reason is tried
   again, a little later each time, before it counts as the end. When the
   engine's pipe takes no more (the engine has ended), copying stops. */
static DWORD WINAPI CopyInput(void* unused) {
    (void)unused;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    int failures = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer, sizeof buffer, &got, NULL)) {
            DWORD error = GetLastError();
            if (!(error == ERROR_MORE_DATA && got > 0)) {
                if (InputGone(error) || ++failures == 20)
                    break;
                Sleep(10 * failures);
                continue;
            }
        }
        failures = 0;
        if (got == 0) {
            DWORD waiting;
            if (GetFileType(in) == FILE_TYPE_PIPE
                && PeekNamedPipe(in, NULL, 0, NULL, &waiting, NULL))
                continue;
            break;
        }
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

#define START_TRIES 5

/* Appends number in decimal to text. */
static void AppendNumber(char* text, DWORD number) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = (char)('0' + number % 10);
        number /= 10;
    } while (number > 0);
    text += lstrlenA(text);
    while (n > 0)
        *text++ = digits[--n];
    *text = '\0';
}

static void Complain(const char* text) {
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, (DWORD)lstrlenA(text), &written, NULL);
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

/* Creates the file that tells run-win.sh we run, if it names one; the
   engine does not see the name. */
static void SayStarted(void) {
    static const char* const NAME = "PELIMORA_RELAY_STARTED";
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA(NAME, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    SetEnvironmentVariableA(NAME, NULL);
}

int main(void) {
    SayStarted();
    char* command = EngineCommandLine();
    if (!*command) {
        Complain("usage: relay.exe ENGINE [ARGUMENTS]\n");
        return 2;
    }

    SECURITY_ATTRIBUTES inherit = { sizeof inherit, NULL, TRUE };
    HANDLE pipe_read;
    if (!CreatePipe(&pipe_read, &pipe_write, &inherit, 0)) {
        Complain("relay.exe: no pipe for the engine's input\n");
        return 2;
    }
    SetHandleInformation(pipe_write, HANDLE_FLAG_INHERIT, 0);

    /* The copying starts before the engine does: without it the engine
       would wait for input that never comes. What it copies meanwhile
       waits in the pipe. */
    HANDLE copier = CreateThread(NULL, 0, CopyInput, NULL, 0, NULL);
    if (!copier) {
        Complain("relay.exe: cannot start the thread that copies the input\n");
        return 2;
    }
    CloseHandle(copier);

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipe_read;
    startup.hStdOutput = Inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    /* Under wine, with other programs starting in the same prefix, a start
       now and then fails in passing: it is made again, a little later each
       time. */
    PROCESS_INFORMATION process;
    for (int tries = 1;
         !CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
         tries++) {
        if (tries == START_TRIES) {
            char text[64] = "relay.exe: cannot start the engine (error ";
            AppendNumber(text, GetLastError());
            lstrcatA(text, ")\n");
            Complain(text);
            return 2;
        }
        Sleep(100 * tries);
    }
    /* Only the engine holds the reading end now, and only we the writing
       end: closing ours is its end of input. */
    CloseHandle(pipe_read);
    CloseHandle(process.hThread);

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    ExitProcess(status);
}
