// SPDX-License-Identifier: GPL-3.0-or-later
// Transposition table.
#include "search/tt.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Set together by HashResize: hash_entries is a power of two, so hash_mask, one less, picks a slot
// from the key's low bits.
HashEntry* hash_table;
int hash_entries;
int hash_mask;

// Stands in when not even one entry can be allocated, so the table is
// never missing.
static HashEntry last_resort_entry;

int HashEntriesFor(int size_mb) {
    if (size_mb > HASH_MAX_MB)
        size_mb = HASH_MAX_MB;
    // Counted in 64 bits: 4096 MB does not fit a 32-bit size_t.
    uint64_t limit = size_mb > 0 ? (uint64_t)size_mb * 1048576 / sizeof(HashEntry) : 1;
    // Doubling stops at the last power within the limit: 3 MB gives 196608 slots of 16 bytes, so n
    // ends at 131072.
    uint64_t n = 1;
    while (n * 2 <= limit)
        n *= 2;
    return (int)n;
}

int HashResize(int size_mb) {
    uint64_t n = (uint64_t)HashEntriesFor(size_mb);

    hash_table = nullptr;
    while (true) {
        // Where size_t is 32 bits wide, a product too large for it would be cut short by the cast,
        // so such sizes are halved without trying malloc.
        if (n * sizeof(HashEntry) <= SIZE_MAX)
            hash_table = (HashEntry*)malloc((size_t)(n * sizeof(HashEntry)));
        if (hash_table || n == 1)
            break;
        n /= 2;
    }
    if (!hash_table)
        hash_table = &last_resort_entry;
    hash_entries = (int)n;
    hash_mask = hash_entries - 1;
    HashClear();
    return hash_entries;
}

void HashRelease() {
    // The static fallback entry did not come from malloc and must not reach free.
    if (hash_table && hash_table != &last_resort_entry)
        free(hash_table);
    hash_table = nullptr;
}

void HashClear() {
    memset(hash_table, 0, (size_t)hash_entries * sizeof(HashEntry));
}

// Turns a mate distance from the root into one from the node: 31990 found at ply 4 is stored as
// 31994, and read back at ply 2 gives 31992.
static int ScoreToTable(int score, int ply) {
    if (score >= MATE_BOUND)
        score += ply;
    else if (score <= -MATE_BOUND)
        score -= ply;
    return score;
}

static int ScoreFromTable(int score, int ply) {
    if (score >= MATE_BOUND)
        score -= ply;
    else if (score <= -MATE_BOUND)
        score += ply;
    return score;
}

bool HashProbe(Key key, int depth, int alpha, int beta, int ply, Move& move, int& score) {
    const HashEntry& e = hash_table[key & (uint64_t)hash_mask];
    move = 0;
    if (e.key != key)
        return false;
    // Handed out before the depth test, so an entry too shallow for a cut-off still supplies its
    // move.
    move = e.move;
    if (e.depth < depth)
        return false;
    // The bounds compare the stored, node-relative score.
    bool cut = (e.bound == BOUND_UPPER && alpha >= e.score)
               || (e.bound == BOUND_LOWER && e.score >= beta)
               || e.bound == BOUND_EXACT;
    if (cut)
        score = ScoreFromTable(e.score, ply);
    return cut;
}

void HashStore(Key key, Move move, int score, int bound, int depth, int ply) {
    HashEntry& e = hash_table[key & (uint64_t)hash_mask];
    // Has to compare with the old key, so it comes before the key is overwritten.
    if (move != 0 || e.key != key)
        e.move = move;
    score = ScoreToTable(score, ply);
    // Adding the ply can pass the 16-bit range: 32767 at ply 3 becomes 32770, which is held at
    // 32767.
    e.score = (int16_t)(score > 32767 ? 32767 : score < -32767 ? -32767 : score);
    e.bound = (int8_t)bound;
    e.depth = (int8_t)(depth > 127 ? 127 : depth < -128 ? -128 : depth);
    e.key = key;
}
