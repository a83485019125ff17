// SPDX-License-Identifier: GPL-3.0-or-later
// The position command: a FEN or the start position, then the game's moves.
#include <stdio.h>
#include <string.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/movegen.h"
#include "search/level.h"
#include "search/search.h"
#include "uci/commands.h"
#include "uci/control.h"
#include "uci/loop.h"
#include "uci/movetext.h"

// Game keys kept for the repetition test: room is left above them for the
// deepest search line and the principal variation played on top.
static const int GAME_HISTORY_MAX = KEY_HISTORY_SIZE - 2 * PV_SIZE;

// Keeps the most recent game keys when a long run of reversible moves
// would crowd out the search's own.
static void DropOldestKeys(Position& pos) {
    int drop = pos.history_len - GAME_HISTORY_MAX;
    if (drop <= 0)
        return;
    memmove(pos.key_history, pos.key_history + drop, GAME_HISTORY_MAX * sizeof(Key));
    pos.history_len = GAME_HISTORY_MAX;
}

// A game line: the hash of its start and of the moves played from it, and
// their number.
struct GameLine {
    uint64_t hash;
    int moves;
};

// The line of the last position command.
static GameLine last_line = { 0, -1 };

// Plays the move words; the first word that is not a legal move ends the
// list. line follows the moves, and continues tells whether it passed
// through the end of the last line.
static void PlayMoves(Position& pos, const char* rest, GameLine& line, bool& continues) {
    char word[TOKEN_SIZE];
    UndoInfo undo;
    while (true) {
        rest = ReadToken(rest, word);
        if (word[0] == '\0')
            return;
        if (!IsMoveText(word)) {
            printf("info string malformed move %s; the moves from it on are ignored\n", word);
            return;
        }
        Move move = TextToMove(pos, word);
        if (!IsLegal(pos, move)) {
            printf("info string illegal move %s; the moves from it on are ignored\n", word);
            return;
        }
        MakeMove(pos, move, undo);
        line.hash = (line.hash ^ (uint32_t)move) * 0x100000001B3ULL;
        if (++line.moves == last_line.moves)
            continues = line.hash == last_line.hash;
        // No position before a capture or pawn move can occur again.
        if (pos.rule50 == 0)
            pos.history_len = 0;
        DropOldestKeys(pos);
    }
}

void HandlePosition(Position& pos, const char* rest) {
    char word[TOKEN_SIZE];
    rest = ReadToken(rest, word);

    const char* start = START_FEN;
    if (strcmp(word, "fen") != 0) {
        // Normally "startpos", but any other word counts the same.
        rest = ReadToken(rest, word);
        LoadFen(pos, START_FEN);
    } else {
        // Every word up to "moves", each followed by a space; the buffer
        // holds anything that fits on a command line.
        static char fen[LINE_SIZE];
        int n = 0;
        while (true) {
            rest = ReadToken(rest, word);
            if (word[0] == '\0' || strcmp(word, "moves") == 0)
                break;
            int len = (int)strlen(word);
            if (n + len + 1 < LINE_SIZE) {
                memcpy(fen + n, word, len);
                n += len;
                fen[n++] = ' ';
            }
        }
        fen[n] = '\0';
        const char* message;
        bool loaded = LoadFen(pos, fen, &message);
        if (!loaded) {
            printf("info string invalid FEN (%s); the position is unchanged\n", message);
            return;
        }
        if (message)
            printf("info string %s\n", message);
        start = fen;
    }

    GameLine line = { TextHash(start), 0 };
    bool continues = last_line.moves == 0 && line.hash == last_line.hash;
    if (strcmp(word, "moves") == 0)
        PlayMoves(pos, rest, line, continues);
    if (!continues)
        game_line_count++;
    last_line = line;
}
