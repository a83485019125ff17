/* SPDX-License-Identifier: GPL-3.0-or-later */
/* wincrt_lines.exe: the line reads of the Windows programs' own C library
   (src/wincrt), linked with it as the engine is; run under wine by
   wincrt_lines_test.py.

   Standard input a pipe (or anything but a file): the cases below, each
   through one pipe of our own, which takes the place of standard input
   before the library first looks at it; some ask the input test of a
   search first. Prints a line for each case, and
   stops with status 1 at the first that fails.

   Standard input a file: echoes each line read, with \r and \n written
   out, and then EOF, for the runner to compare. */
#include <stdio.h>
#include <string.h>

#include "kernel32.h"
#include "wincrt_input.h"

IMPORT BOOL WINAPI CreatePipe(HANDLE* read, HANDLE* write, void* attributes, DWORD size);
IMPORT BOOL WINAPI SetStdHandle(DWORD std_handle, HANDLE handle);

/* The engine's two read sizes: a command line, a line read by the poll. */
#define LINE 16384
#define POLL 80

typedef struct {
    const char* name;
    const char* first;    /* written before the first read */
    const char* later;    /* written once the reads have taken all of first */
    int size;             /* fgets's size */
    int reads;
    const char* text[3];  /* what the reads return in turn; NULL: end of input */
    int left;             /* bytes still in the pipe after the first read */
    int ask;              /* ASK_...: the input test asked once first is written */
} Case;

/* Not asked; asked and says that no whole line waits; that one does. */
enum { ASK_NOT, ASK_NONE, ASK_LINE };

static char long_line[LINE + 11];
static char long_first[LINE];
static char poll_line[102];
static char poll_first[POLL];

/* In turn through one pipe; each leaves it empty for the next. Where a
   case writes later text, its first read takes all of the first. The last
   case ends the input. */
static Case cases[] = {
    { "a whole line", "uci\n", NULL, LINE, 1, { "uci\n" }, 0, 0 },
    { "two lines waiting", "isready\nposition startpos moves e2e4\n", NULL, LINE,
      2, { "isready\n", "position startpos moves e2e4\n" }, 29, 0 },
    { "a line split across writes", "position startpos", " moves e2e4\n", LINE,
      1, { "position startpos moves e2e4\n" }, 0, 0 },
    { "the rest of a split line and the next line in one write", "go", " depth 1\nstop\n", LINE,
      2, { "go depth 1\n", "stop\n" }, 5, 0 },
    { "a carriage return before the line feed", "stop\r\n", NULL, LINE, 1, { "stop\n" }, 0, 0 },
    { "a lone carriage return", "a\rb\n", NULL, LINE, 1, { "a\rb\n" }, 0, 0 },
    { "carriage returns only", "\r\r\n\r\n", NULL, LINE, 2, { "\r\n", "\n" }, 2, 0 },
    { "a carriage return ending a write, its line feed the next", "stop\r", "\n", LINE,
      1, { "stop\n" }, 0, 0 },
    { "a lone carriage return ending a write", "ab\r", "c\n", LINE, 1, { "ab\rc\n" }, 0, 0 },
    { "a carriage return and line feed after the last character read", "abc\r\n", NULL, 5,
      1, { "abc\n" }, 0, 0 },
    { "a lone carriage return as the last character read", "abc\rde\n", NULL, 5,
      2, { "abc\r", "de\n" }, 3, 0 },
    { "a poll's read of a long line", poll_line, NULL, POLL, 2, { poll_first, poll_line + 79 },
      22, 0 },
    { "a line longer than the limit", long_line, NULL, LINE,
      2, { long_first, long_line + LINE - 1 }, 11, 0 },
    /* The input test of a search takes what waits in the pipe; a read
       takes that first, and then reads the pipe as ever. */
    { "the start of a line taken by the input test, the rest read from the pipe", "isre",
      "ady\ngo\n", LINE, 2, { "isready\n", "go\n" }, 3, ASK_NONE },
    { "a whole line and the start of the next taken by the input test", "stop\nisre", "ady\n",
      LINE, 2, { "stop\n", "isready\n" }, 4, ASK_LINE },
    { "end of input in the middle of a line", "quit\ngo depth", NULL, LINE,
      3, { "quit\n", "go depth", NULL }, 8, 0 },
};

#define CASES ((int)(sizeof cases / sizeof cases[0]))

static HANDLE pipe_write;
static const char* later_text;

static DWORD Waiting(HANDLE pipe) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, NULL, 0, NULL, &waiting, NULL))
        return (DWORD)-1;
    return waiting;
}

static int Write(const char* text) {
    DWORD length = (DWORD)strlen(text);
    DWORD written = 0;
    return WriteFile(pipe_write, text, length, &written, NULL) && written == length;
}

static HANDLE pipe_read;

/* Writes later_text once the reader has taken everything before it. */
static DWORD WINAPI WriteLater(void* unused) {
    (void)unused;
    while (Waiting(pipe_read) != 0)
        Sleep(1);
    Write(later_text);
    return 0;
}

/* The text as C would write it, for the report. */
static void PrintQuoted(const char* text) {
    if (!text) {
        printf("end of input");
        return;
    }
    printf("\"");
    int n = 0;
    for (; *text && n < 40; text++, n++) {
        if (*text == '\r')
            printf("\\r");
        else if (*text == '\n')
            printf("\\n");
        else
            printf("%c", *text);
    }
    if (*text)
        printf("\"...(%d more)", (int)strlen(text));
    else
        printf("\"");
}

static int RunCase(const Case* c, int last) {
    static char buffer[LINE];
    if (!Write(c->first))
        return printf("FAIL %s: the pipe took no input\n", c->name), 0;
    if (c->ask != ASK_NOT) {
        int waiting = wincrt_input_waiting();
        if (waiting != (c->ask == ASK_LINE))
            return printf("FAIL %s: the input test says %d, not %d\n", c->name, waiting,
                          c->ask == ASK_LINE), 0;
        if (Waiting(pipe_read) != 0)
            return printf("FAIL %s: the input test left %d bytes in the pipe\n", c->name,
                          (int)Waiting(pipe_read)), 0;
    }
    HANDLE writer = NULL;
    if (c->later) {
        later_text = c->later;
        writer = CreateThread(NULL, 0, WriteLater, NULL, 0, NULL);
    }
    if (last)
        CloseHandle(pipe_write);
    for (int i = 0; i < c->reads; i++) {
        const char* want = c->text[i];
        const char* got = fgets(buffer, c->size, stdin);
        if (want ? !got || strcmp(got, want) != 0 : got != NULL) {
            printf("FAIL %s: read %d gave ", c->name, i + 1);
            PrintQuoted(got);
            printf(", not ");
            PrintQuoted(want);
            printf("\n");
            return 0;
        }
        if (i > 0)
            continue;
        if (writer)
            WaitForSingleObject(writer, INFINITE);
        DWORD left = Waiting(pipe_read);
        if (left != (DWORD)c->left) {
            printf("FAIL %s: after the first read %d bytes wait in the pipe, not %d\n", c->name,
                   (int)left, c->left);
            return 0;
        }
    }
    printf("ok %s\n", c->name);
    return 1;
}

static int PipeCases(void) {
    memset(long_line, 'x', LINE + 9);
    long_line[LINE + 9] = '\n';
    memset(long_first, 'x', LINE - 1);
    memset(poll_line, 'p', 100);
    poll_line[100] = '\n';
    memset(poll_first, 'p', POLL - 1);

    if (!CreatePipe(&pipe_read, &pipe_write, NULL, 65536) ||
        !SetStdHandle(STD_INPUT_HANDLE, pipe_read)) {
        printf("FAIL: no pipe\n");
        return 1;
    }
    /* After a failure what is left in the pipe is anyone's guess. */
    for (int i = 0; i < CASES; i++)
        if (!RunCase(&cases[i], i == CASES - 1))
            return 1;
    return 0;
}

static int FileLines(void) {
    static char buffer[LINE];
    while (fgets(buffer, LINE, stdin)) {
        PrintQuoted(buffer);
        printf("\n");
    }
    printf("EOF\n");
    return 0;
}

int main(void) {
    if (GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK)
        return FileLines();
    return PipeCases();
}
