// SPDX-License-Identifier: GPL-3.0-or-later
// Playing strength below the engine's own: the levels of the UCI_Elo
// option, and the seeded choice among the moves that the levels' root
// search (SearchLevelLines) scores near the best one. All of it is integer
// arithmetic, so the same seed and the same position give the same move on
// every build.
#pragma once

#include <stdint.h>

#include "board/types.h"
#include "search/search.h"

// The UCI_Elo option's range. ELO_MAX is the engine's own strength, on the
// scale of the README's strength table: a level there plays at full strength.
const int ELO_MIN = 800;
const int ELO_MAX = 1870;
const int ELO_DEFAULT = 1500;

// What a level may do on one move.
struct StrengthLevel {
    int64_t nodes;     // the search ends after this many nodes (at least depth 1)
    int depth;         // and after this iteration,
    int deeper_percent;  // or on this share of the moves after the next one
    int margin;        // only moves at most this many centipawns below the best are played
    int noise;         // each of those gets 0 .. noise centipawns of luck added
    int time_percent;  // share of the clock's thinking time it may use
};

// True when UCI_LimitStrength is on and UCI_Elo is below the engine's own
// strength: the search is then that of the level.
bool LevelApplies();

// The level of a rating between ELO_MIN and ELO_MAX - 1, from the table of
// measured anchors, in between by linear interpolation (the node count
// geometrically).
StrengthLevel LevelForElo(int elo);

// A small 64-bit generator (SplitMix64): the state advances by a constant and
// the output is a mix of it. Every build gives the same sequence.
uint64_t NextRandom(uint64_t& state);

// FNV-1a hash of a text, for the seed.
uint64_t TextHash(const char* text);

// The index in lines (sorted, best first) of the move the level plays: a
// mate to give is always played; otherwise each move with an exact score
// within `margin` of the best gets its score plus a random 0 .. noise, and
// the highest sum wins, the better move on a tie.
int ChooseLevelLine(const LevelLine* lines, int count, const StrengthLevel& level, uint64_t& seed);
