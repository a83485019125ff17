// SPDX-License-Identifier: GPL-3.0-or-later
// perft DEPTH [FEN]: counts the leaf nodes of the legal move tree with the
// engine's own generators, one line per root move in generation order.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/movegen.h"
#include "uci/movetext.h"

// The last ply is counted without making the moves that cannot expose the
// king; the others are made and tested, as everywhere in the engine.
static int64_t Perft(Position& pos, int depth) {
    Move list[2 * MOVE_LIST_SIZE];
    Move* end = GenQuiets(pos, GenCaptures(pos, list));
    int us = pos.side, king = pos.king_square[us];
    int in_check = InCheck(pos, us);
    Bitboard pin_lines = PinLines(pos, us);
    int64_t nodes = 0;
    for (Move* m = list; m < end; m++) {
        if (depth == 1 && KeepsKingSafe(king, *m, in_check, pin_lines)) {
            nodes++;
            continue;
        }
        UndoInfo undo;
        MakeMove(pos, *m, undo);
        if (!LeavesKingAttacked(pos, *m, us, in_check, pin_lines))
            nodes += depth == 1 ? 1 : Perft(pos, depth - 1);
        UnmakeMove(pos, *m, undo);
    }
    return nodes;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: perft DEPTH [FEN]\n");
        return 2;
    }
    InitTables();
    int depth = atoi(argv[1]);
    // The FEN may come as one argument or as several words.
    static char fen[4096];
    fen[0] = '\0';
    for (int i = 2; i < argc; i++) {
        strncat(fen, argv[i], sizeof fen - strlen(fen) - 2);
        strcat(fen, " ");
    }
    static Position pos;
    const char* why = nullptr;
    if (!LoadFen(pos, argc > 2 ? fen : START_FEN, &why)) {
        fprintf(stderr, "perft: invalid FEN: %s\n", why);
        return 2;
    }
    if (depth < 1)
        depth = 1;

    Move list[2 * MOVE_LIST_SIZE];
    Move* end = GenQuiets(pos, GenCaptures(pos, list));
    int us = pos.side;
    int64_t total = 0;
    for (Move* m = list; m < end; m++) {
        UndoInfo undo;
        MakeMove(pos, *m, undo);
        if (!InCheck(pos, us)) {
            int64_t nodes = depth == 1 ? 1 : Perft(pos, depth - 1);
            char text[MOVE_TEXT_SIZE];
            MoveToText(*m, text);
            printf("%s: %lld\n", text, (long long)nodes);
            total += nodes;
        }
        UnmakeMove(pos, *m, undo);
    }
    printf("\nNodes searched: %lld\n", (long long)total);
    return 0;
}
