// SPDX-License-Identifier: GPL-3.0-or-later
// The tuners' data, the lines "FEN;score" that tools/tune/make_data.py
// writes (the score in centipawns from the side to move's point of view,
// a mate as +-3000), and the curve both tuners fit on.
#pragma once

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "board/fen.h"

// lichess's slope, fitted to Stockfish's scale: a score's expected result
// is Sigmoid(cp).
const double K = 0.00368208;
inline double Sigmoid(double cp) { return 1 / (1 + exp(-K * cp)); }

// The scores are held within -SCORE_CAP..SCORE_CAP.
const double SCORE_CAP = 3000;

// Calls take(pos, score) for each position of the file at path in turn;
// lines that are not such a pair are passed over. False when the file
// cannot be read.
template <typename Take>
bool ReadScoredPositions(const char* path, Take take) {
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
        take(pos, score > SCORE_CAP ? SCORE_CAP : score < -SCORE_CAP ? -SCORE_CAP : score);
    }
    fclose(f);
    return true;
}
