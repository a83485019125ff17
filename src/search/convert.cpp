// SPDX-License-Identifier: GPL-3.0-or-later
// When a level stops erring on purpose: the test of a clearly won position.
#include "search/convert.h"

#include <stdlib.h>
#include <string.h>

#include "search/search.h"
#include "search/tt.h"
#include "uci/control.h"

// The look's own small table, emptied before each look: the game's table
// keeps only what the level's own searches found, so that a level that does
// not convert sees no deeper than before, and the look's verdict depends on
// the position alone.
// Allocated once at the start, not carried in the program as zeros.
static const int LOOK_TABLE_ENTRIES = 1 << 14;
static HashEntry* look_table = nullptr;

void ReserveLookTable() {
    if (!look_table)
        look_table = (HashEntry*)malloc(LOOK_TABLE_ENTRIES * sizeof(HashEntry));
}

// The game and line of the level's last move that converted; -1 when the
// last one did not.
static int converted_game = -1, converted_line = -1;

bool BareKing(const Position& pos, int color) {
    return pos.color_bb[color] == (1ULL << pos.king_square[color]);
}

bool LevelConverts(Position& pos, int look_score) {
    if (BareKing(pos, pos.side ^ 1))
        return true;
    // Through the alpha-beta search at depth 0, which hands the position to
    // the quiescence search: a second direct caller would cost the search
    // the inlining of the quiescence search into it.
    Move pv[PV_SIZE];
    if (AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, 0, pv, 0) > CONVERT_SCORE)
        return true;
    if (!look_table)
        return false;

    // The look: the engine's own iterations, ended by the node budget at a
    // poll as a level's search is, so that the same position gives the same
    // verdict on every program.
    HashEntry* game_table = hash_table;
    int game_entries = hash_entries, game_mask = hash_mask;
    memset(look_table, 0, LOOK_TABLE_ENTRIES * sizeof(HashEntry));
    hash_table = look_table;
    hash_entries = LOOK_TABLE_ENTRIES;
    hash_mask = LOOK_TABLE_ENTRIES - 1;
    // The go command's depth and nodes are the level's search's, not the
    // look's.
    int64_t saved_limit = level_node_limit, saved_nodes = node_limit;
    int saved_depth = depth_limit;
    level_node_limit = node_count + CONVERT_LOOK_NODES;
    node_limit = 0;
    depth_limit = 0;
    int score = -INF_SCORE;
    for (int depth = 1; depth <= CONVERT_LOOK_DEPTH; depth++) {
        iteration_depth = depth;
        int v = AlphaBeta(pos, 0, -INF_SCORE, INF_SCORE, depth, pv, 1);
        if (stop_flag)
            break;
        score = v;
        if (node_count >= level_node_limit)
            break;
    }
    level_node_limit = saved_limit;
    node_limit = saved_nodes;
    depth_limit = saved_depth;
    hash_table = game_table;
    hash_entries = game_entries;
    hash_mask = game_mask;
    stop_flag = 0;
    return score > look_score;
}

bool LevelConvertsInGame(Position& pos) {
    bool kept = converted_game == new_game_count && converted_line == game_line_count;
    bool converts = LevelConverts(pos, kept ? CONVERT_KEEP_SCORE : CONVERT_LOOK_SCORE);
    converted_game = converts ? new_game_count : -1;
    converted_line = converts ? game_line_count : -1;
    return converts;
}
