// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and the command loop.
//
//   uci         identification, options, uciok
//   isready     readyok
//   setoption   Hash, Clear Hash, MultiPV, Ponder, UCI_LimitStrength, UCI_Elo
//   ucinewgame  empties the table, counts the game
//   position    startpos or fen ..., then moves ...
//   go          searches; returns after bestmove
//   quit        exits
#include "uci/loop.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "board/fen.h"
#include "eval/judge.h"
#include "search/convert.h"
#include "search/level.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/commands.h"
#include "uci/control.h"

#ifndef PELIMORA_VERSION
#error "PELIMORA_VERSION is set by the build, from the version of CMakeLists.txt"
#endif

const char* ReadToken(const char* text, char* token) {
    while (*text == ' ')
        text++;
    int n = 0;
    for (; *text != ' ' && *text != '\0'; text++)
        if (n < TOKEN_SIZE - 1)
            token[n++] = *text;
    token[n] = '\0';
    return text;
}

void AppendWord(char* text, int size, const char* word) {
    int n = (int)strlen(text);
    if (n > 0 && n < size - 1)
        text[n++] = ' ';
    while (*word && n < size - 1)
        text[n++] = *word++;
    text[n] = '\0';
}

int64_t ParseNumber(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        int digit = *text - '0';
        if (value > (INT64_MAX - digit) / 10)
            return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int ParseInt(const char* text) {
    int64_t value = ParseNumber(text);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (int)value;
}

// One piece of a line: at most size - 1 characters, up to and including a
// line feed, which is taken off. PIECE_FULL when the piece filled the
// buffer before any line feed came, so that the line goes on.
enum { PIECE_NONE, PIECE_LINE, PIECE_FULL };

static int ReadPiece(char* buffer, int size) {
    // fgets writes its terminator at the last place only when it has read
    // size - 1 characters; a NUL byte read before that changes nothing.
    buffer[size - 1] = 1;
    if (!fgets(buffer, size, stdin))
        return PIECE_NONE;
    bool full = buffer[size - 1] == '\0' && buffer[size - 2] != '\n';
    char* lf = strchr(buffer, '\n');
    if (lf)
        *lf = '\0';
    return full ? PIECE_FULL : PIECE_LINE;
}

int ReadInputLine(char* buffer, int size) {
    int piece = ReadPiece(buffer, size);
    if (piece != PIECE_FULL)
        return piece == PIECE_NONE ? LINE_NONE : LINE_READ;
    // The line filled the buffer. Only its line feed, or the end of the
    // input, may follow; anything else makes it too long, and it is read
    // to its end so that none of its rest is taken for a line of its own.
    char rest[256];
    piece = ReadPiece(rest, sizeof rest);
    if (piece == PIECE_NONE || (piece == PIECE_LINE && rest[0] == '\0'))
        return LINE_READ;
    while (piece == PIECE_FULL)
        piece = ReadPiece(rest, sizeof rest);
    return LINE_TOO_LONG;
}

// A new game empties the table and, for a level's choices, counts.
static void NewGame() {
    HashClear();
    new_game_count++;
}

static void AnswerUci() {
    printf("id name Pelimora " PELIMORA_VERSION " RT\n");
    printf("id author Oren Castavel\n");
    printf("option name Hash type spin default %d min %d max %d\n", HASH_DEFAULT_MB, HASH_MIN_MB,
           HASH_MAX_MB);
    printf("option name Clear Hash type button\n");
    printf("option name MultiPV type spin default 1 min 1 max %d\n", MAX_ROOT_LINES);
    // Pondering needs no setting: this only tells a GUI that "go ponder"
    // works, since some send it only to engines that declare the option.
    printf("option name Ponder type check default false\n");
    printf("option name UCI_LimitStrength type check default false\n");
    printf("option name UCI_Elo type spin default %d min %d max %d\n", ELO_DEFAULT, ELO_MIN,
           ELO_MAX);
    printf("option name Review Eval type check default false\n");
    printf("uciok\n");
}

bool ExecuteCommand(Position& pos, const char* line) {
    char command[TOKEN_SIZE];
    const char* rest = ReadToken(line, command);

    if (strcmp(command, "uci") == 0)
        AnswerUci();
    else if (strcmp(command, "isready") == 0)
        printf("readyok\n");
    else if (strcmp(command, "setoption") == 0)
        HandleSetOption(rest);
    else if (strcmp(command, "ucinewgame") == 0)
        NewGame();
    else if (strcmp(command, "position") == 0)
        HandlePosition(pos, rest);
    else if (strcmp(command, "go") == 0)
        HandleGo(pos, rest);
    else if (strcmp(command, "quit") == 0)
        return false;
    // "quit" or end of input read during a search
    return !quit_requested;
}

bool ReadCommandLine(char* line) {
    int got = ReadInputLine(line, LINE_SIZE);
    if (got == LINE_NONE)
        return false;
    if (got == LINE_TOO_LONG) {
        // Cut short, its words would mean something else: a position with
        // moves missing, the side to move wrong. Its command word tells
        // which command is refused.
        char command[TOKEN_SIZE];
        ReadToken(line, command);
        if (strcmp(command, "position") == 0)
            printf("info string position line longer than %d characters; the position is "
                   "unchanged\n", LINE_SIZE - 1);
        else
            printf("info string line longer than %d characters ignored\n", LINE_SIZE - 1);
        line[0] = '\0';
    }
    return true;
}

void CommandLoop() {
    // Unbuffered both ways: every line reaches the peer at once, and no
    // input waits in a library buffer out of sight of the input test.
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);

    static Position pos;
    LoadFen(pos, START_FEN);
    HashResize(HASH_DEFAULT_MB);
    ReserveLookTable();
    ReserveJudgeScores();

    static char line[LINE_SIZE];
    while (ReadCommandLine(line))
        if (!ExecuteCommand(pos, line))
            break;
    exit(0);
}
