// SPDX-License-Identifier: GPL-3.0-or-later
// Pelimora: a UCI chess engine. The command line is not looked at.
#include "board/bitboard.h"
#include "uci/loop.h"

int main() {
    InitTables();
    CommandLoop();
    return 0;
}
