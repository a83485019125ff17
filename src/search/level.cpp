// SPDX-License-Identifier: GPL-3.0-or-later
// Strength levels: the table, the random generator and the choice among
// the root lines.
#include "search/level.h"

#include "search/tt.h"
#include "uci/control.h"

// One measured anchor of the ladder. The node count is kept as its base-2
// logarithm in sixteenths, so that it grows geometrically between anchors.
struct LevelAnchor {
    int elo;
    int log_nodes;  // 16 * log2(nodes)
    int depth;
    int deeper_percent;
    int margin;
    int noise;
    int time_percent;
};

// Tuned with tests/uci/calibrate.py until each level measured its rating
// (README, "How strong it is"). The last row is the engine's own strength.
static const LevelAnchor anchors[] = {
    { 800, 100, 1, 0, 290, 290, 10 },
    { 1000, 125, 1, 20, 170, 170, 15 },
    { 1200, 162, 1, 75, 85, 85, 20 },
    { 1400, 188, 3, 0, 62, 62, 30 },
    { 1600, 207, 63, 0, 39, 39, 40 },
    { 1800, 256, 63, 0, 24, 24, 60 },
    { ELO_MAX, 352, 63, 0, 0, 0, 100 },
};
static const int ANCHOR_COUNT = sizeof anchors / sizeof anchors[0];

// 2 to the power log_nodes / 16, the fraction taken linearly between two
// powers of two: exact at the powers, at most 6 % low in between.
static int64_t NodesFromLog(int log_nodes) {
    return ((int64_t)(16 + (log_nodes & 15)) << (log_nodes >> 4)) >> 4;
}

static int Between(int low, int high, int part, int whole) {
    return low + (high - low) * part / whole;
}

bool LevelApplies() {
    return limit_strength && strength_elo < ELO_MAX;
}

StrengthLevel LevelForElo(int elo) {
    if (elo < anchors[0].elo)
        elo = anchors[0].elo;
    int i = 0;
    while (i + 2 < ANCHOR_COUNT && elo >= anchors[i + 1].elo)
        i++;
    const LevelAnchor& a = anchors[i];
    const LevelAnchor& b = anchors[i + 1];
    int part = elo - a.elo, whole = b.elo - a.elo;
    if (part > whole)
        part = whole;
    StrengthLevel level;
    level.nodes = NodesFromLog(Between(a.log_nodes, b.log_nodes, part, whole));
    level.depth = part == whole ? b.depth : a.depth;
    // Towards an anchor that searches deeper, more and more moves do.
    int deeper_to = a.depth == b.depth ? b.deeper_percent : 100;
    level.deeper_percent = part == whole ? b.deeper_percent
                                         : Between(a.deeper_percent, deeper_to, part, whole);
    level.margin = Between(a.margin, b.margin, part, whole);
    level.noise = Between(a.noise, b.noise, part, whole);
    level.time_percent = Between(a.time_percent, b.time_percent, part, whole);
    return level;
}

uint64_t NextRandom(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t TextHash(const char* text) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (; *text; text++)
        h = (h ^ (uint8_t)*text) * 0x100000001B3ULL;
    return h;
}

int ChooseLevelLine(const LevelLine* lines, int count, const StrengthLevel& level, uint64_t& seed) {
    if (count == 0 || lines[0].score >= MATE_BOUND)
        return 0;
    int chosen = 0, chosen_key = -INF_SCORE - level.noise;
    uint64_t spread = (uint64_t)level.noise + 1;
    for (int i = 0; i < count; i++) {
        if (!lines[i].exact || lines[i].score < lines[0].score - level.margin)
            continue;
        int key = lines[i].score + (int)(NextRandom(seed) % spread);
        if (key > chosen_key) {
            chosen = i;
            chosen_key = key;
        }
    }
    return chosen;
}
