// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the tuners' data, the lines "FEN;score" that tools/tune/make_data.py
// writes (the score in centipawns from the side to move's point of view).
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "board/fen.h"

// Calls take(pos, score) for each position of the file at path in turn, its
// score held within -cap..cap; lines that are not such a pair are passed
// over. False when the file cannot be read.
template <typename Take>
bool ReadScoredPositions(const char* path, double cap, Take take) {
    FILE* f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    char line[512];
    while (fgets(line, sizeof line, f)) {
        char* semi = strchr(line, ';');
        if (!semi)
            continue;
        *semi = '\0';
        Position pos;
        if (!LoadFen(pos, line))
            continue;
        double score = atof(semi + 1);
        take(pos, score > cap ? cap : score < -cap ? -cap : score);
    }
    fclose(f);
    return true;
}
