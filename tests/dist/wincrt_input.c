/* SPDX-License-Identifier: GPL-3.0-or-later */
/* wincrt_input.exe ENGINE: the input rules of the Windows programs, seen
   from a GUI's side: the engine is started with a pipe of ours on its
   standard input and answers on another; each case below writes to it,
   and reads its answers with a time limit. Run under wine by
   wincrt_input_test.py, which also runs the engine on a pipe that cannot
   be looked into.

   The engine's input is a named pipe of the message type, read as bytes:
   there, unlike on an anonymous pipe under wine, a write of no bytes
   reaches the reader as a read of no bytes, as it does on Windows. One
   case reads it as messages: there a read shorter than the message fails
   with ERROR_MORE_DATA, and what it read is data all the same.

   Two cases write the start of a line during a search and its line feed
   only later: the search must go on deepening meanwhile (a poll that took
   the start for input would wait in its read for the rest), and the
   engine must take the start out of the pipe all the same, even one
   longer than the pipe holds: a GUI whose write of it never ended would
   wait for good.

   Prints a line for each case and ends with status 1 at the first that
   fails. Built with the ordinary mingw runtime; not shipped. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

typedef enum {
    SEND,     /* text and a line feed */
    PART,     /* text alone, written by a thread of ours: the start of a line */
    NOTHING,  /* a write of no bytes */
    CLOSE,    /* our end of the engine's input: a broken pipe for the engine */
    EXPECT,   /* a line that begins with text within ms (lines before it are skipped) */
    QUIET,    /* for ms: no line that begins with text, the output still open */
    DEEPER,   /* MORE_LINES more lines that begin with text, within ms */
    EXIT      /* the engine ends with status 0 within ms */
} Kind;

typedef struct {
    Kind kind;
    const char* text;
    int ms;
} Step;

typedef struct {
    const char* name;
    int messages;  /* 1: the engine's end of the pipe reads messages, not bytes */
    int tries;     /* a case with a time bound runs again when it fails, up to this often */
    Step steps[16];
} Case;

/* Generous: wine on a loaded host. "At once" is anything well below the
   seconds a search without a stop would take. */
#define START_MS 120000
#define ANSWER_MS 10000
/* After its answer the engine goes back to its read: this long after it,
   it is surely waiting there, so that what comes next meets a read that
   waits. */
#define SETTLE_MS 300
/* A read that fails for a reason that may pass is tried again for 1.9 s
   in all before it counts as the end; a broken pipe ends the input at
   once, so the engine is gone well inside this bound (best of the tries). */
#define GONE_MS 1000
/* Longer than the pipe holds (64 KB), and than the buffer that the
   engine's library keeps lines in; filled with 'x' by main. */
#define LONG_START 70000
static char long_start[LONG_START + 1];
/* How many more iterations a search that went on prints. */
#define MORE_LINES 3

static const Case cases[] = {
    { "a write of no bytes between commands", 0, 1,
      { { SEND, "isready", 0 }, { EXPECT, "readyok", START_MS }, { NOTHING, NULL, 0 },
        { QUIET, "", 1000 }, { SEND, "isready", 0 }, { EXPECT, "readyok", ANSWER_MS },
        { CLOSE, NULL, 0 }, { EXIT, NULL, ANSWER_MS } } },
    { "a write of no bytes during a search, then stop", 0, 1,
      { { SEND, "go infinite", 0 }, { EXPECT, "info depth 1 ", START_MS }, { NOTHING, NULL, 0 },
        { QUIET, "bestmove", 1000 }, { SEND, "stop", 0 }, { EXPECT, "bestmove ", ANSWER_MS },
        { SEND, "isready", 0 }, { EXPECT, "readyok", ANSWER_MS }, { CLOSE, NULL, 0 },
        { EXIT, NULL, ANSWER_MS } } },
    { "a search to depth 9 with no more input", 0, 1,
      { { SEND, "go depth 9", 0 }, { EXPECT, "info depth 9 ", START_MS },
        { EXPECT, "bestmove ", ANSWER_MS }, { CLOSE, NULL, 0 }, { EXIT, NULL, ANSWER_MS } } },
    { "isready and stop during a search", 0, 1,
      { { SEND, "go infinite", 0 }, { EXPECT, "info depth 1 ", START_MS },
        { QUIET, "bestmove", 500 }, { SEND, "isready", 0 }, { EXPECT, "readyok", ANSWER_MS },
        { SEND, "stop", 0 }, { EXPECT, "bestmove ", ANSWER_MS }, { CLOSE, NULL, 0 },
        { EXIT, NULL, ANSWER_MS } } },
    { "a broken pipe during a search", 0, 1,
      { { SEND, "go infinite", 0 }, { EXPECT, "info depth 1 ", START_MS },
        { QUIET, "bestmove", 500 }, { CLOSE, NULL, 0 }, { EXPECT, "bestmove ", ANSWER_MS },
        { EXIT, NULL, ANSWER_MS } } },
    { "a broken pipe between commands ends the engine at once", 0, 3,
      { { SEND, "isready", 0 }, { EXPECT, "readyok", START_MS }, { QUIET, "", SETTLE_MS },
        { CLOSE, NULL, 0 }, { EXIT, NULL, GONE_MS } } },
    /* Written at depth 5 or later, when the search polls every few
       milliseconds; the engine of before then stood still in its poll's
       read, and never printed another line. Three more depths come in a
       few seconds even under wine on a loaded host. */
    { "the start of a line during a search, its rest later", 0, 1,
      { { SEND, "go infinite", 0 }, { EXPECT, "info depth 5 ", START_MS }, { PART, "isre", 0 },
        { DEEPER, "info depth ", START_MS }, { QUIET, "readyok", 500 }, { SEND, "ady", 0 },
        { EXPECT, "readyok", ANSWER_MS }, { SEND, "stop", 0 }, { EXPECT, "bestmove ", ANSWER_MS },
        { SEND, "isready", 0 }, { EXPECT, "readyok", ANSWER_MS }, { CLOSE, NULL, 0 },
        { EXIT, NULL, ANSWER_MS } } },
    /* Our write of it ends only when the engine has taken what the pipe
       cannot hold; the next SEND waits for that. The line is refused
       unanswered. */
    { "70,000 bytes of a line during a search, its line feed later", 0, 1,
      { { SEND, "go infinite", 0 }, { EXPECT, "info depth 5 ", START_MS },
        { PART, long_start, 0 }, { DEEPER, "info depth ", START_MS }, { SEND, "", 0 },
        { SEND, "stop", 0 }, { EXPECT, "bestmove ", ANSWER_MS }, { SEND, "isready", 0 },
        { EXPECT, "readyok", ANSWER_MS }, { CLOSE, NULL, 0 }, { EXIT, NULL, ANSWER_MS } } },
    /* Each line, or pair of lines, one message that meets a read of one
       byte: the first byte comes with ERROR_MORE_DATA. */
    { "lines sent as messages to an end that reads messages", 1, 1,
      { { SEND, "isready", 0 }, { EXPECT, "readyok", START_MS }, { QUIET, "", SETTLE_MS },
        { SEND, "isready", 0 }, { EXPECT, "readyok", ANSWER_MS }, { QUIET, "", SETTLE_MS },
        { SEND, "isready\nisready", 0 }, { EXPECT, "readyok", ANSWER_MS },
        { EXPECT, "readyok", ANSWER_MS }, { QUIET, "", SETTLE_MS },
        { SEND, "go depth 3", 0 }, { EXPECT, "bestmove ", ANSWER_MS }, { CLOSE, NULL, 0 },
        { EXIT, NULL, ANSWER_MS } } },
};

#define CASES ((int)(sizeof cases / sizeof cases[0]))

typedef struct {
    HANDLE input;    /* the server end of the engine's input */
    HANDLE output;   /* the reading end of its output */
    HANDLE process;
    char pending[65536];  /* output read but not yet taken as lines */
    int used;
    int ended;       /* its output has ended */
    DWORD closed_at; /* GetTickCount() when we closed its input */
    DWORD exit_ms;   /* how long after that it ended */
    HANDLE writer;   /* the thread of a PART, or NULL */
    const char* part;
    int part_written;
} Engine;

static int Start(Engine* e, const char* engine, int number, int messages) {
    char name[64];
    snprintf(name, sizeof name, "\\\\.\\pipe\\pelimora-input-%lu-%d", GetCurrentProcessId(),
             number);
    e->input = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND,
                                PIPE_TYPE_MESSAGE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 65536,
                                65536, 0, NULL);
    if (e->input == INVALID_HANDLE_VALUE)
        return 0;
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, NULL, TRUE };
    /* Writing its attributes is what a change of its read mode needs. */
    HANDLE engine_input = CreateFileA(name, GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, &inherit,
                                      OPEN_EXISTING, 0, NULL);
    HANDLE engine_output;
    if (engine_input == INVALID_HANDLE_VALUE
        || !CreatePipe(&e->output, &engine_output, &inherit, 0))
        return 0;
    DWORD read_mode = PIPE_READMODE_MESSAGE;
    if (messages && !SetNamedPipeHandleState(engine_input, &read_mode, NULL, NULL))
        return 0;
    SetHandleInformation(e->output, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = engine_input;
    startup.hStdOutput = engine_output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    char command[1024];
    snprintf(command, sizeof command, "\"%s\"", engine);
    PROCESS_INFORMATION process;
    BOOL started = CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup,
                                  &process);
    CloseHandle(engine_input);
    CloseHandle(engine_output);
    if (!started)
        return 0;
    CloseHandle(process.hThread);
    e->process = process.hProcess;
    e->used = 0;
    e->ended = 0;
    e->writer = NULL;
    return 1;
}

/* The next line of output within ms, without its line end: 1, or 0 when
   none came in time (e->ended tells whether the output has ended). */
static int ReadLine(Engine* e, char* line, int size, int ms) {
    DWORD deadline = GetTickCount() + (DWORD)ms;
    for (;;) {
        char* lf = memchr(e->pending, '\n', (size_t)e->used);
        if (lf) {
            int n = (int)(lf - e->pending);
            int keep = n < size - 1 ? n : size - 1;
            memcpy(line, e->pending, (size_t)keep);
            line[keep] = '\0';
            if (keep > 0 && line[keep - 1] == '\r')
                line[keep - 1] = '\0';
            e->used -= n + 1;
            memmove(e->pending, lf + 1, (size_t)e->used);
            return 1;
        }
        DWORD waiting = 0;
        if (!PeekNamedPipe(e->output, NULL, 0, NULL, &waiting, NULL)) {
            e->ended = 1;
            return 0;
        }
        if (waiting > 0 && e->used < (int)sizeof e->pending) {
            DWORD got = 0;
            DWORD room = (DWORD)(sizeof e->pending - (size_t)e->used);
            if (!ReadFile(e->output, e->pending + e->used, waiting < room ? waiting : room, &got,
                          NULL)) {
                e->ended = 1;
                return 0;
            }
            e->used += (int)got;
            continue;
        }
        if ((int)(GetTickCount() - deadline) >= 0)
            return 0;
        Sleep(2);
    }
}

static int Write(Engine* e, const char* text, DWORD length) {
    DWORD written = 0;
    return WriteFile(e->input, text, length, &written, NULL) && written == length;
}

static DWORD WINAPI WritePart(void* engine) {
    Engine* e = engine;
    e->part_written = Write(e, e->part, (DWORD)strlen(e->part));
    return 0;
}

/* Waits up to ms for the write of a PART to end: 1 when it has ended and
   written all. */
static int PartWritten(Engine* e, int ms) {
    if (!e->writer)
        return 1;
    if (WaitForSingleObject(e->writer, (DWORD)ms) != WAIT_OBJECT_0)
        return 0;
    CloseHandle(e->writer);
    e->writer = NULL;
    return e->part_written;
}

static int Begins(const char* line, const char* text) {
    return strncmp(line, text, strlen(text)) == 0;
}

static int RunStep(Engine* e, const Step* step, char* why, int size) {
    char line[4096];
    switch (step->kind) {
    case SEND: {
        if (!PartWritten(e, ANSWER_MS))
            return snprintf(why, size, "the engine took not all of the %d bytes of a line's start "
                            "within %d ms", (int)strlen(e->part), ANSWER_MS), 0;
        char text[256];
        int n = snprintf(text, sizeof text, "%s\n", step->text);
        if (!Write(e, text, (DWORD)n))
            return snprintf(why, size, "the engine took no \"%s\"", step->text), 0;
        return 1;
    }
    case PART:
        e->part = step->text;
        e->part_written = 0;
        e->writer = CreateThread(NULL, 0, WritePart, e, 0, NULL);
        if (!e->writer)
            return snprintf(why, size, "no thread to write with"), 0;
        return 1;
    case NOTHING:
        if (!Write(e, "", 0))
            return snprintf(why, size, "the write of no bytes failed"), 0;
        return 1;
    case CLOSE:
        CloseHandle(e->input);
        e->input = NULL;
        e->closed_at = GetTickCount();
        return 1;
    case EXPECT: {
        DWORD start = GetTickCount();
        for (;;) {
            int left = step->ms - (int)(GetTickCount() - start);
            if (left < 0 || !ReadLine(e, line, sizeof line, left))
                return snprintf(why, size, "no line beginning \"%s\" within %d ms%s", step->text,
                                step->ms, e->ended ? " (the output ended)" : ""), 0;
            if (Begins(line, step->text))
                return 1;
        }
    }
    case QUIET: {
        DWORD start = GetTickCount();
        for (;;) {
            int left = step->ms - (int)(GetTickCount() - start);
            if (left <= 0)
                return 1;
            if (ReadLine(e, line, sizeof line, left)) {
                if (Begins(line, step->text))
                    return snprintf(why, size, "\"%s\" came within %d ms", line, step->ms), 0;
            } else if (e->ended) {
                return snprintf(why, size, "the output ended within %d ms", step->ms), 0;
            }
        }
    }
    case DEEPER: {
        DWORD start = GetTickCount();
        for (int seen = 0; seen < MORE_LINES;) {
            int left = step->ms - (int)(GetTickCount() - start);
            if (left < 0 || !ReadLine(e, line, sizeof line, left))
                return snprintf(why, size, "%d lines beginning \"%s\" within %d ms, not %d%s",
                                seen, step->text, step->ms, MORE_LINES,
                                e->ended ? " (the output ended)" : ""), 0;
            if (Begins(line, step->text))
                seen++;
        }
        return 1;
    }
    case EXIT: {
        if (WaitForSingleObject(e->process, (DWORD)step->ms) != WAIT_OBJECT_0)
            return snprintf(why, size, "still running after %d ms", step->ms), 0;
        e->exit_ms = GetTickCount() - e->closed_at;
        DWORD status = 1;
        GetExitCodeProcess(e->process, &status);
        if (status != 0)
            return snprintf(why, size, "exit status %lu", status), 0;
        return 1;
    }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: wincrt_input.exe ENGINE\n");
        return 2;
    }
    memset(long_start, 'x', LONG_START);
    int started = 0;
    for (int i = 0; i < CASES; i++) {
        char why[512] = "";
        int ok = 0;
        static Engine e;
        for (int try = 1; !ok && try <= cases[i].tries; try++) {
            if (!Start(&e, argv[1], started++, cases[i].messages)) {
                printf("FAIL %s: cannot start %s (error %lu)\n", cases[i].name, argv[1],
                       GetLastError());
                return 1;
            }
            ok = 1;
            /* Every case ends with EXIT. */
            for (const Step* step = cases[i].steps; ok; step++) {
                ok = RunStep(&e, step, why, sizeof why);
                if (step->kind == EXIT)
                    break;
            }
            if (e.input)
                CloseHandle(e.input);
            TerminateProcess(e.process, 1);
            /* A write still going fails once the engine has gone. */
            if (e.writer) {
                WaitForSingleObject(e.writer, ANSWER_MS);
                CloseHandle(e.writer);
            }
            CloseHandle(e.process);
            CloseHandle(e.output);
            if (!ok && try < cases[i].tries)
                printf("try %d of %s: %s\n", try, cases[i].name, why);
        }
        if (!ok) {
            printf("FAIL %s: %s\n", cases[i].name, why);
            fflush(stdout);
            return 1;
        }
        if (cases[i].tries > 1)
            printf("ok %s (in %lu ms)\n", cases[i].name, e.exit_ms);
        else
            printf("ok %s\n", cases[i].name);
        fflush(stdout);
    }
    return 0;
}
