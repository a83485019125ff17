/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Standard input and output on kernel32 handles. A line read from a pipe
   is taken a line at a time and never a byte past the line's line feed.
   The input test (wincrt_input.h) says that input waits only when a whole
   line does: from a pipe that can be looked into it takes what waits into
   a buffer of the library's, so that the writer's pipe is always drained;
   a pipe that cannot be looked into is read ahead into that buffer by a
   thread of the library's own. The reads take from the buffer first. Every
   print is handed to WriteFile at once. */
#include <stdarg.h>
#include <stdio.h>

#include "wincrt_input.h"
#include "kernel32.h"

/* The longest line one read takes: the engine's command lines. */
#define LINE_BYTES 16384

/* How standard input is read, settled at its first read. */
enum {
    INPUT_UNKNOWN,
    INPUT_PIPE,    /* looked into with PeekNamedPipe, then read up to the line feed;
                      the input test takes what waits into the buffer */
    INPUT_BYTES,   /* a console, a file, a device: read a byte at a time */
    INPUT_AHEAD    /* a pipe that cannot be looked into: read ahead by the reader thread */
};

struct WincrtStream {
    DWORD std_handle;
    HANDLE handle;  /* fetched at the first use */
    int fetched;
    int mode;       /* INPUT_..., for standard input */
    /* Bytes read for the line being returned, bytes[next] to bytes[end - 1].
       fgets takes them all before it returns, except the byte after a lone
       carriage return that ended a read. */
    int next;
    int end;
    unsigned char bytes[LINE_BYTES];
};

static struct WincrtStream input_stream = { STD_INPUT_HANDLE, 0, 0, INPUT_UNKNOWN, 0, 0, { 0 } };
static struct WincrtStream output_stream = { STD_OUTPUT_HANDLE, 0, 0, INPUT_UNKNOWN, 0, 0, { 0 } };
FILE* stdin = &input_stream;
FILE* stdout = &output_stream;

static HANDLE StreamHandle(FILE* stream) {
    if (!stream->fetched) {
        stream->handle = GetStdHandle(stream->std_handle);
        stream->fetched = 1;
    }
    return stream->handle;
}

int setvbuf(FILE* stream, char* buffer, int mode, size_t size) {
    (void)stream, (void)buffer, (void)mode, (void)size;
    return 0;
}

/* The outcome of one ReadFile of standard input. */
enum { READ_DATA, READ_EMPTY, READ_END };

/* A read that fails for a reason that may pass (the system short of
   resources, an I/O cancelled) is tried again this many times, a little
   later each time, before it counts as the end of input. */
#define READ_TRIES 20
#define READ_RETRY_MS 10

/* Failures that mean the pipe or its writer has gone for good. */
static int InputGone(DWORD error) {
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED
           || error == ERROR_NO_DATA || error == ERROR_INVALID_HANDLE
           || error == ERROR_HANDLE_EOF;
}

/* ReadFile, with the failures told apart: READ_DATA with *got bytes;
   READ_EMPTY for a read that gave no bytes and no error; READ_END when the
   writer has gone (a broken pipe), or the read kept failing. */
static int ReadInput(HANDLE handle, void* buffer, DWORD size, DWORD* got) {
    for (int tries = 1;; tries++) {
        *got = 0;
        if (ReadFile(handle, buffer, size, got, NULL))
            return *got > 0 ? READ_DATA : READ_EMPTY;
        DWORD error = GetLastError();
        /* A message longer than the read: the bytes read are data. */
        if (error == ERROR_MORE_DATA && *got > 0)
            return READ_DATA;
        if (InputGone(error) || tries == READ_TRIES)
            return READ_END;
        Sleep(READ_RETRY_MS * tries);
    }
}

/* After a read of no bytes from a pipe: 1 when its writer is still there,
   so that the read was a write of no bytes and more may come. A pipe that
   cannot be looked into is a Unix pipe under wine, where a write of no
   bytes never reaches the reader: there it is the end of input. */
static int WriterStillThere(HANDLE handle) {
    DWORD waiting = 0;
    return PeekNamedPipe(handle, NULL, 0, NULL, &waiting, NULL) != 0;
}

/* Bytes held for the reads: a ring that the reader thread fills from a
   pipe that cannot be looked into, or, on a pipe that can, the input test
   itself, with what waits in the pipe; the library's reads and the input
   test take from it. One writer, one reader; each counter is stored by its
   own side only (without a thread both sides are the engine's one).

   The input test says that input waits only when a whole line does (or
   the input has ended), so that the poll of a search never waits for the
   rest of a line. A line longer than the ring could never wait there
   whole: the ring keeps a line's first LINE_KEPT bytes and its line feed,
   and drops what comes between. The line a read gets is then cut short,
   and still far longer than any one read takes (LINE_BYTES): a reader
   that refuses a line longer than its buffer refuses it all the same.
   So a full ring always holds a line feed, and the bytes of a line whose
   line feed has not come always find room: the writer is never kept
   waiting for a read that only the line's end would bring. */
#define AHEAD_BYTES 65536
#define LINE_KEPT (AHEAD_BYTES - 1)
static struct {
    unsigned char ring[AHEAD_BYTES];
    unsigned written;     /* bytes put in the ring so far, by the thread */
    unsigned taken;       /* bytes taken from it so far, by the reads */
    unsigned lines_in;    /* line feeds among the bytes written */
    unsigned lines_out;   /* line feeds among the bytes taken */
    unsigned line_start;  /* the filler's: written at the start of the line coming in */
    int ended;            /* 1 once the input has ended: nothing more comes */
    HANDLE arrived;       /* set by the thread after every change; none without it */
    HANDLE handle;
    unsigned char chunk[4096];  /* the filler's: what one read gave */
} ahead;

static unsigned Load(const unsigned* counter) {
    return __atomic_load_n(counter, __ATOMIC_ACQUIRE);
}

static void Store(unsigned* counter, unsigned value) {
    __atomic_store_n(counter, value, __ATOMIC_RELEASE);
}

/* Makes the bytes put in the ring so far seen: the bytes first, then
   their count, then their line feeds, so that a test that sees a line
   sees all of its bytes. */
static void Publish(unsigned written, unsigned lines) {
    if (written == ahead.written)
        return;
    Store(&ahead.written, written);
    Store(&ahead.lines_in, lines);
    if (ahead.arrived)
        SetEvent(ahead.arrived);
}

/* Puts what one read gave (count bytes of the chunk) into the ring, all
   but the bytes of a line past its first LINE_KEPT, waiting while the
   ring is full: the engine is busy, and takes a line when it polls. (The
   input test, which fills the ring on the engine's own thread, reads no
   more than the ring has room for, and never waits here.) */
static void PutAhead(DWORD count) {
    unsigned written = ahead.written;
    unsigned lines = ahead.lines_in;
    for (DWORD i = 0; i < count; i++) {
        unsigned char c = ahead.chunk[i];
        if (c != '\n' && written - ahead.line_start >= LINE_KEPT)
            continue;
        while (written - Load(&ahead.taken) == AHEAD_BYTES) {
            Publish(written, lines);
            Sleep(1);
        }
        ahead.ring[written % AHEAD_BYTES] = c;
        written++;
        if (c == '\n') {
            lines++;
            ahead.line_start = written;
        }
    }
    Publish(written, lines);
}

static DWORD WINAPI ReadAhead(void* unused) {
    (void)unused;
    for (;;) {
        DWORD got = 0;
        int result = ReadInput(ahead.handle, ahead.chunk, sizeof ahead.chunk, &got);
        if (result == READ_EMPTY && WriterStillThere(ahead.handle))
            continue;
        if (result != READ_DATA) {
            __atomic_store_n(&ahead.ended, 1, __ATOMIC_RELEASE);
            SetEvent(ahead.arrived);
            return 0;
        }
        PutAhead(got);
    }
}

/* Starts the reader thread once. Returns 0 when it cannot be had. */
static int StartReadingAhead(FILE* stream) {
    if (stream->mode == INPUT_AHEAD)
        return 1;
    ahead.handle = StreamHandle(stream);
    ahead.arrived = CreateEventA(NULL, 0, 0, NULL);  /* auto-reset, not set */
    if (!ahead.arrived)
        return 0;
    /* A small stack: the thread only reads. */
    HANDLE thread = CreateThread(NULL, 65536, ReadAhead, NULL, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                 NULL);
    if (!thread) {
        CloseHandle(ahead.arrived);
        ahead.arrived = NULL;
        return 0;
    }
    CloseHandle(thread);
    stream->mode = INPUT_AHEAD;
    return 1;
}

/* 1 when a whole line waits in the ring, or the input has ended. */
static int LineHeld(void) {
    return Load(&ahead.lines_in) != ahead.lines_out
           || __atomic_load_n(&ahead.ended, __ATOMIC_ACQUIRE);
}

/* 1 when the ring holds bytes not yet taken. */
static int BytesHeld(void) {
    return Load(&ahead.written) != ahead.taken;
}

static void SettleMode(FILE* stream, DWORD peek_error);

/* The input test's look into a pipe that can be looked into: everything
   that waits there is read into the ring, as much as it has room for (a
   ReadFile of no more than the bytes waiting returns at once), so that
   the writer's pipe never stays full while the engine searches. Returns 0
   with the error when the look fails. */
static int HoldWaiting(FILE* stream, DWORD* error) {
    HANDLE handle = StreamHandle(stream);
    DWORD waiting = 0;
    if (!PeekNamedPipe(handle, NULL, 0, NULL, &waiting, NULL)) {
        *error = GetLastError();
        return 0;
    }
    while (waiting > 0 && !ahead.ended) {
        DWORD room = AHEAD_BYTES - (ahead.written - ahead.taken);
        /* A full ring holds a line feed: the poll takes that line first. */
        if (room == 0)
            break;
        DWORD size = waiting < room ? waiting : room;
        if (size > sizeof ahead.chunk)
            size = sizeof ahead.chunk;
        DWORD got = 0;
        int result = ReadInput(handle, ahead.chunk, size, &got);
        if (result == READ_END) {
            __atomic_store_n(&ahead.ended, 1, __ATOMIC_RELEASE);
            break;
        }
        /* A write of no bytes first in line: the next look reads on. */
        if (result == READ_EMPTY)
            break;
        PutAhead(got);
        waiting -= got < waiting ? got : waiting;
    }
    return 1;
}

int wincrt_input_waiting(void) {
    FILE* stream = stdin;
    for (;;) {
        if (stream->mode == INPUT_AHEAD)
            return LineHeld();
        if (stream->mode == INPUT_BYTES)
            return -1;
        DWORD error = 0;
        if (HoldWaiting(stream, &error)) {
            stream->mode = INPUT_PIPE;
            return LineHeld();
        }
        /* A pipe whose writer has gone: the read gives what is left, then
           the end, at once. */
        if (stream->mode == INPUT_PIPE && InputGone(error))
            return 1;
        SettleMode(stream, error);
    }
}

/* Takes from the ring up to limit bytes, up to and including the first
   line feed; the ring holds at least one. */
static int TakeHeld(FILE* stream, int limit) {
    unsigned taken = ahead.taken;
    unsigned written = Load(&ahead.written);
    int n = 0;
    unsigned lines = 0;
    while (n < limit && taken + n != written) {
        unsigned char c = ahead.ring[(taken + n) % AHEAD_BYTES];
        stream->bytes[n++] = c;
        if (c == '\n') {
            lines = 1;
            break;
        }
    }
    Store(&ahead.lines_out, ahead.lines_out + lines);
    Store(&ahead.taken, taken + n);
    stream->next = 0;
    stream->end = n;
    return 1;
}

/* From the ring: up to limit bytes, up to and including the first line
   feed, waiting while the ring is empty. Returns 0 at the end of input. */
static int FetchAhead(FILE* stream, int limit) {
    while (!BytesHeld()) {
        if (__atomic_load_n(&ahead.ended, __ATOMIC_ACQUIRE)) {
            /* Bytes may have come just before the end. */
            if (!BytesHeld())
                return 0;
            continue;
        }
        WaitForSingleObject(ahead.arrived, INFINITE);
    }
    return TakeHeld(stream, limit);
}

/* The first read settles how the input is read: a pipe that can be looked
   into by the line, a console or a file or a device by the byte, any other
   pipe through the reader thread. */
static void SettleMode(FILE* stream, DWORD peek_error) {
    HANDLE handle = StreamHandle(stream);
    DWORD mode;
    DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR || GetConsoleMode(handle, &mode)
        || InputGone(peek_error) || !StartReadingAhead(stream))
        stream->mode = INPUT_BYTES;
}

/* Reads at most limit bytes into the stream's bytes: from a pipe, what
   waits in it up to and including its first line feed, in one call; when
   nothing waits yet, one byte, for which ReadFile waits. A console or a
   file is read a byte at a time. Returns 0 at the end of input: a file's
   end, a pipe whose writer has gone, or a read that keeps failing. A read
   of no bytes from a pipe whose writer is still there (a write of no
   bytes) is no end: the read is made again. */
static int Fetch(FILE* stream, int limit) {
    HANDLE handle = StreamHandle(stream);
    if (limit > LINE_BYTES)
        limit = LINE_BYTES;
    for (;;) {
        if (stream->mode == INPUT_AHEAD)
            return FetchAhead(stream, limit);
        /* What the input test took from the pipe comes first. */
        if (BytesHeld())
            return TakeHeld(stream, limit);
        if (ahead.ended)
            return 0;
        DWORD size = 1;
        if (stream->mode == INPUT_PIPE || stream->mode == INPUT_UNKNOWN) {
            DWORD peeked = 0;
            DWORD waiting = 0;
            if (PeekNamedPipe(handle, stream->bytes, (DWORD)limit, &peeked, &waiting, NULL)) {
                stream->mode = INPUT_PIPE;
                DWORD n = 0;
                while (n < peeked && stream->bytes[n] != '\n')
                    n++;
                if (n < peeked)
                    size = n + 1;
                else if (peeked > 0)
                    size = peeked;
            } else {
                DWORD error = GetLastError();
                /* A pipe whose writer has gone, and nothing left in it. */
                if (stream->mode == INPUT_PIPE && error == ERROR_BROKEN_PIPE)
                    return 0;
                SettleMode(stream, error);
                continue;
            }
        }
        DWORD got = 0;
        int result = ReadInput(handle, stream->bytes, size, &got);
        if (result == READ_EMPTY && stream->mode == INPUT_PIPE && WriterStillThere(handle))
            continue;
        if (result != READ_DATA)
            return 0;
        /* The ring is empty: what the input test takes next is counted
           towards the line's length from here. */
        ahead.line_start = ahead.written;
        stream->next = 0;
        stream->end = (int)got;
        return 1;
    }
}

/* The next byte of the line, or EOF; limit is the room left in the line. */
static int ReadByte(FILE* stream, int limit) {
    if (stream->next == stream->end && !Fetch(stream, limit))
        return EOF;
    return stream->bytes[stream->next++];
}

/* 1 with the next byte in *c when one waits already, without taking it. */
static int NextWaiting(FILE* stream, unsigned char* c) {
    if (stream->mode == INPUT_AHEAD || BytesHeld()) {
        if (!BytesHeld())
            return 0;
        *c = ahead.ring[ahead.taken % AHEAD_BYTES];
        return 1;
    }
    if (stream->mode != INPUT_PIPE)
        return 0;
    DWORD peeked = 0;
    DWORD waiting = 0;
    return PeekNamedPipe(StreamHandle(stream), c, 1, &peeked, &waiting, NULL) && peeked == 1;
}

/* After a carriage return: takes the next byte when it is a line feed.
   Any other byte stays unread: it belongs to the line, or, when the
   carriage return filled the read (room 0), to the next read; in that
   case it is left in the pipe when it is already there, and only a byte
   that had to be waited for is kept here. */
static int TakeLineFeed(FILE* stream, int room) {
    if (stream->next == stream->end) {
        unsigned char c;
        if (room == 0 && NextWaiting(stream, &c) && c != '\n')
            return 0;
        if (!Fetch(stream, room > 0 ? room : 1))
            return 0;
    }
    if (stream->bytes[stream->next] != '\n')
        return 0;
    stream->next++;
    return 1;
}

char* fgets(char* buffer, int size, FILE* stream) {
    if (size <= 0)
        return NULL;
    int n = 0;
    while (n < size - 1) {
        int c = ReadByte(stream, size - 1 - n);
        if (c == EOF)
            break;
        /* A carriage return before a line feed is dropped; a lone one stays. */
        if (c == '\r' && TakeLineFeed(stream, size - 2 - n))
            c = '\n';
        buffer[n++] = (char)c;
        if (c == '\n')
            break;
    }
    if (n == 0 && size > 1)
        return NULL;
    buffer[n] = '\0';
    return buffer;
}

/* Formatted text is gathered here and written in one call; only text
   longer than the buffer takes more than one. */
typedef struct {
    char data[4096];
    int used;
    int total;
    int failed;
} Output;

static void Flush(Output* out) {
    const char* p = out->data;
    DWORD left = (DWORD)out->used;
    while (left > 0 && !out->failed) {
        DWORD written = 0;
        if (!WriteFile(StreamHandle(stdout), p, left, &written, NULL) || written == 0)
            out->failed = 1;
        p += written;
        left -= written;
    }
    out->used = 0;
}

static void Put(Output* out, char c) {
    if (out->used == (int)sizeof out->data)
        Flush(out);
    out->data[out->used++] = c;
    out->total++;
}

static void PutRepeated(Output* out, char c, int count) {
    for (; count > 0; count--)
        Put(out, c);
}

typedef struct {
    int left;       /* '-' */
    int zero;       /* '0' */
    int plus;       /* '+' */
    int space;      /* ' ' */
    int width;
    int precision;  /* -1 when none is given */
} Conversion;

static void PutText(Output* out, const char* text, const Conversion* conv) {
    if (!text)
        text = "(null)";
    int n = 0;
    while (text[n] && (conv->precision < 0 || n < conv->precision))
        n++;
    if (!conv->left)
        PutRepeated(out, ' ', conv->width - n);
    for (int i = 0; i < n; i++)
        Put(out, text[i]);
    if (conv->left)
        PutRepeated(out, ' ', conv->width - n);
}

static void PutInteger(Output* out, unsigned long long value, int negative, unsigned base,
                       int upper, const Conversion* conv) {
    const char* digit_chars = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[24];
    int n = 0;
    /* Precision 0 prints the value 0 as no digits at all. */
    while (value != 0 || (n == 0 && conv->precision != 0)) {
        digits[n++] = digit_chars[value % base];
        value /= base;
    }
    char sign = negative ? '-' : conv->plus ? '+' : conv->space ? ' ' : 0;
    int zeros = conv->precision > n ? conv->precision - n : 0;
    int length = (sign ? 1 : 0) + zeros + n;
    /* The '0' flag pads with zeros after the sign, unless a precision is given. */
    if (!conv->left && conv->zero && conv->precision < 0) {
        zeros += conv->width - length;
        length = conv->width;
    }
    if (!conv->left)
        PutRepeated(out, ' ', conv->width - length);
    if (sign)
        Put(out, sign);
    PutRepeated(out, '0', zeros);
    while (n > 0)
        Put(out, digits[--n]);
    if (conv->left)
        PutRepeated(out, ' ', conv->width - length);
}

/* The length modifiers, as the argument type they announce. */
enum { LENGTH_INT, LENGTH_CHAR, LENGTH_SHORT, LENGTH_LONG, LENGTH_LONG_LONG, LENGTH_SIZE,
       LENGTH_PTRDIFF };

static const char* ReadLength(const char* f, int* length) {
    *length = LENGTH_INT;
    if (f[0] == 'h' && f[1] == 'h')
        *length = LENGTH_CHAR, f += 2;
    else if (f[0] == 'h')
        *length = LENGTH_SHORT, f++;
    else if (f[0] == 'l' && f[1] == 'l')
        *length = LENGTH_LONG_LONG, f += 2;
    else if (f[0] == 'l')
        *length = LENGTH_LONG, f++;
    else if (f[0] == 'j')
        *length = LENGTH_LONG_LONG, f++;
    else if (f[0] == 'z')
        *length = LENGTH_SIZE, f++;
    else if (f[0] == 't')
        *length = LENGTH_PTRDIFF, f++;
    return f;
}

static long long SignedArgument(va_list* args, int length) {
    switch (length) {
    case LENGTH_CHAR: return (signed char)va_arg(*args, int);
    case LENGTH_SHORT: return (short)va_arg(*args, int);
    case LENGTH_LONG: return va_arg(*args, long);
    case LENGTH_LONG_LONG: return va_arg(*args, long long);
    case LENGTH_SIZE: return (long long)va_arg(*args, size_t);
    case LENGTH_PTRDIFF: return va_arg(*args, ptrdiff_t);
    default: return va_arg(*args, int);
    }
}

static unsigned long long UnsignedArgument(va_list* args, int length) {
    switch (length) {
    case LENGTH_CHAR: return (unsigned char)va_arg(*args, unsigned);
    case LENGTH_SHORT: return (unsigned short)va_arg(*args, unsigned);
    case LENGTH_LONG: return va_arg(*args, unsigned long);
    case LENGTH_LONG_LONG: return va_arg(*args, unsigned long long);
    case LENGTH_SIZE: return va_arg(*args, size_t);
    case LENGTH_PTRDIFF: return (unsigned long long)va_arg(*args, ptrdiff_t);
    default: return va_arg(*args, unsigned);
    }
}

static void Format(Output* out, const char* f, va_list* args) {
    while (*f) {
        if (*f != '%') {
            Put(out, *f++);
            continue;
        }
        const char* start = f++;
        Conversion conv = { 0, 0, 0, 0, 0, -1 };
        for (;; f++) {
            if (*f == '-')
                conv.left = 1;
            else if (*f == '0')
                conv.zero = 1;
            else if (*f == '+')
                conv.plus = 1;
            else if (*f == ' ')
                conv.space = 1;
            else
                break;
        }
        if (*f == '*') {
            conv.width = va_arg(*args, int);
            if (conv.width < 0)
                conv.left = 1, conv.width = -conv.width;
            f++;
        } else {
            for (; *f >= '0' && *f <= '9'; f++)
                conv.width = conv.width * 10 + (*f - '0');
        }
        if (*f == '.') {
            f++;
            conv.precision = 0;
            if (*f == '*') {
                conv.precision = va_arg(*args, int);
                if (conv.precision < 0)
                    conv.precision = -1;
                f++;
            } else {
                for (; *f >= '0' && *f <= '9'; f++)
                    conv.precision = conv.precision * 10 + (*f - '0');
            }
        }
        int length;
        f = ReadLength(f, &length);

        switch (*f) {
        case 'd':
        case 'i': {
            long long value = SignedArgument(args, length);
            unsigned long long magnitude =
                value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
            PutInteger(out, magnitude, value < 0, 10, 0, &conv);
            break;
        }
        case 'u':
            PutInteger(out, UnsignedArgument(args, length), 0, 10, 0, &conv);
            break;
        case 'x':
        case 'X':
            conv.plus = conv.space = 0;
            PutInteger(out, UnsignedArgument(args, length), 0, 16, *f == 'X', &conv);
            break;
        case 'c':
            if (!conv.left)
                PutRepeated(out, ' ', conv.width - 1);
            Put(out, (char)va_arg(*args, int));
            if (conv.left)
                PutRepeated(out, ' ', conv.width - 1);
            break;
        case 's':
            PutText(out, va_arg(*args, const char*), &conv);
            break;
        case '%':
            Put(out, '%');
            break;
        default:
            /* Not provided (floating point among them): the directive is
               printed as it stands. */
            while (start < f)
                Put(out, *start++);
            if (*f)
                Put(out, *f);
            else
                return;
            break;
        }
        f++;
    }
}

int printf(const char* format, ...) {
    Output out;
    out.used = out.total = out.failed = 0;
    va_list args;
    va_start(args, format);
    Format(&out, format, &args);
    va_end(args);
    Flush(&out);
    return out.failed ? -1 : out.total;
}

int puts(const char* text) {
    Output out;
    out.used = out.total = out.failed = 0;
    while (*text)
        Put(&out, *text++);
    Put(&out, '\n');
    Flush(&out);
    return out.failed ? EOF : 0;
}
