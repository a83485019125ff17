// SPDX-License-Identifier: GPL-3.0-or-later
// The command loop, its line reader and the word handling that every
// command handler uses.
#pragma once

#include <stdint.h>

#include "board/types.h"

const int LINE_SIZE = 16384;  // one command line, terminator included
const int TOKEN_SIZE = 80;    // one word or assembled text, terminator included

// Skips spaces, copies the next word (up to a space or the end) into token,
// cut at TOKEN_SIZE - 1 characters, and returns the rest of the text after
// the whole word. Only the space separates words. Yields empty words at the end.
const char* ReadToken(const char* text, char* token);

// Appends word to text (size bytes), separated by one space from what is
// there, cutting what does not fit.
void AppendWord(char* text, int size, const char* word);

// Decimal conversion: optional sign and digits after leading white space,
// stopping at the first other character; text without digits gives 0.
// Values beyond the range saturate.
int64_t ParseNumber(const char* text);
int ParseInt(const char* text);

// What ReadInputLine read: nothing (end of input or a read error), a
// line, or a line longer than size - 1 characters.
enum { LINE_NONE, LINE_READ, LINE_TOO_LONG };

// Reads one line, up to its line feed, and ends the text there. A line of
// more than size - 1 characters is read to its end all the same, so that
// no part of it is taken for a line of its own; the buffer then holds its
// first size - 1 characters, and the result is LINE_TOO_LONG.
int ReadInputLine(char* buffer, int size);

// Reads the next command line into line (LINE_SIZE bytes); false at end
// of input. A line longer than LINE_SIZE - 1 characters is read to its end
// and refused as a whole with an info string, and line is left empty.
bool ReadCommandLine(char* line);

// Handles one command line; returns false when the engine is to exit.
bool ExecuteCommand(Position& pos, const char* line);

// Start-up and the loop over standard input; ends the process.
void CommandLoop();
