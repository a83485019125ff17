// SPDX-License-Identifier: GPL-3.0-or-later
// The transposition table: one flat array of 16-byte slots indexed by the
// low bits of the key, one entry per slot, always replaced.
#pragma once

#include "board/types.h"

enum Bound { BOUND_NONE = 0, BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// Mate scores lie at or beyond +-MATE_BOUND; the table keeps them relative
// to the stored node instead of the root.
const int MATE_SCORE = 32000;
const int MATE_BOUND = 31936;

// The option's range in megabytes.
const int HASH_MIN_MB = 0;
const int HASH_MAX_MB = 4096;
const int HASH_DEFAULT_MB = 8;

struct HashEntry {
    Key key;
    int32_t move;
    int16_t score;
    int8_t bound;
    int8_t depth;
};

extern HashEntry* hash_table;
extern int hash_entries;
extern int hash_mask;

// Entries of a table of size_mb megabytes: the largest power of two that
// fits, at least one; sizes beyond the option's range count as its maximum.
int HashEntriesFor(int size_mb);

// Allocates an empty table of HashEntriesFor(size_mb) entries; when that much
// memory cannot be had, of the largest size that can. Returns the entries
// allocated.
// The previous table must have been released with HashRelease.
int HashResize(int size_mb);

// Releases the table; HashResize must follow before the next use.
void HashRelease();

// Empties every entry.
void HashClear();

// Looks at the slot of key. On a matching entry, move is its move (else 0);
// returns true when the entry allows a cut-off at this depth and window,
// with score made root-relative for ply.
bool HashProbe(Key key, int depth, int alpha, int beta, int ply, Move& move, int& score);

// Asks the processor to bring the slot of key into its cache ahead of the
// probe; changes nothing.
inline void HashPrefetch(Key key) {
#if defined(__GNUC__)
    __builtin_prefetch(&hash_table[key & (uint64_t)hash_mask]);
#else
    (void)key;
#endif
}

// Overwrites the slot of key. Storing move 0 for the position already in
// the slot keeps its move.
void HashStore(Key key, Move move, int score, int bound, int depth, int ply);
