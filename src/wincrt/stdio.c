/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Standard input and output on kernel32 handles. Input is taken from a pipe
   a line at a time and never a byte past the line's line feed: whatever
   the library has read belongs to the line it returns, and the next line
   waits in the pipe, where the input test sees it. Every print is handed
   to WriteFile at once. */
#include <stdarg.h>
#include <stdio.h>

#include "kernel32.h"

/* The longest line one read takes: the engine's command lines. */
#define LINE_BYTES 16384

struct WincrtStream {
    DWORD std_handle;
    HANDLE handle;  /* fetched at the first use */
    int fetched;
    int no_peek;    /* PeekNamedPipe has failed: a console, a file, a pipe whose writer has gone */
    /* Bytes read for the line being returned, bytes[next] to bytes[end - 1].
       fgets takes them all before it returns, except the byte after a lone
       carriage return that ended a read. */
    int next;
    int end;
    unsigned char bytes[LINE_BYTES];
};

static struct WincrtStream input_stream = { STD_INPUT_HANDLE, 0, 0, 0, 0, 0, { 0 } };
static struct WincrtStream output_stream = { STD_OUTPUT_HANDLE, 0, 0, 0, 0, 0, { 0 } };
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

/* Reads at most limit bytes into the stream's bytes: from a pipe, what
   waits in it up to and including its first line feed, in one call; when
   nothing waits yet, one byte, for which ReadFile waits. A console or a
   file is read a byte at a time. Returns 0 at end of input and when the
   read fails (a pipe whose writer has gone). */
static int Fetch(FILE* stream, int limit) {
    HANDLE handle = StreamHandle(stream);
    if (limit > LINE_BYTES)
        limit = LINE_BYTES;
    DWORD size = 1;
    if (!stream->no_peek) {
        DWORD peeked = 0;
        DWORD waiting = 0;
        if (PeekNamedPipe(handle, stream->bytes, (DWORD)limit, &peeked, &waiting, NULL)) {
            DWORD n = 0;
            while (n < peeked && stream->bytes[n] != '\n')
                n++;
            if (n < peeked)
                size = n + 1;
            else if (peeked > 0)
                size = peeked;
        } else {
            stream->no_peek = 1;
        }
    }
    DWORD got = 0;
    if (!ReadFile(handle, stream->bytes, size, &got, NULL) || got == 0)
        return 0;
    stream->next = 0;
    stream->end = (int)got;
    return 1;
}

/* The next byte of the line, or EOF; limit is the room left in the line. */
static int ReadByte(FILE* stream, int limit) {
    if (stream->next == stream->end && !Fetch(stream, limit))
        return EOF;
    return stream->bytes[stream->next++];
}

/* After a carriage return: takes the next byte when it is a line feed.
   Any other byte stays unread: it belongs to the line, or, when the
   carriage return filled the read (room 0), to the next read; in that
   case it is left in the pipe when it is already there, and only a byte
   that had to be waited for is kept here. */
static int TakeLineFeed(FILE* stream, int room) {
    if (stream->next == stream->end) {
        if (room == 0 && !stream->no_peek) {
            unsigned char c;
            DWORD peeked = 0;
            DWORD waiting = 0;
            if (PeekNamedPipe(StreamHandle(stream), &c, 1, &peeked, &waiting, NULL)
                && peeked == 1 && c != '\n')
                return 0;
        }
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
