// SPDX-License-Identifier: GPL-3.0-or-later
// Alpha-beta search with a table, null move, check extension and one-ply
// late-move reductions. Its root node is the one move loop of every root
// search (root.cpp): it passes over the moves of MultiPV's earlier lines,
// and at a level it takes the level's moves in their order and scores each.
#include "search/search.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "eval/eval.h"
#include "movegen/history.h"
#include "movegen/picker.h"
#include "search/tt.h"
#include "uci/control.h"

const int NULL_MOVE_REDUCTION = 4;
const int LMR_MIN_LEGAL = 4;
const int LMR_MIN_DEPTH = 3;

bool IsRepetition(const Position& pos) {
    // After the game's oldest keys were dropped, rule50 may reach further
    // back than the history does.
    int oldest = pos.history_len - pos.rule50;
    if (oldest < 0)
        oldest = 0;
    for (int i = pos.history_len - 4; i >= oldest; i -= 2)
        if (pos.key_history[i] == pos.key)
            return true;
    return false;
}

static bool IsExcludedAtRoot(Move m) {
    for (int i = 0; i < root_excluded_count; i++)
        if (root_excluded[i] == m)
            return true;
    return false;
}

// A side may pass only when it has a piece other than pawns and its king.
static bool HasPieces(const Position& pos) {
    return (pos.color_bb[pos.side] & ~pos.type_bb[PAWN] & ~pos.type_bb[KING]) != 0;
}

int AlphaBeta(Position& pos, int ply, int alpha, int beta, int depth, Move* pv, int null_ok) {
    // 1. Depth used up: the quiescence search counts this node
    if (depth <= 0)
        return QSearch(pos, ply, alpha, beta, pv);

    // 2. Counting and polling
    if (CountNodeAndPoll())
        return 0;

    // 3-4. Empty line; repetitions below the root are draws
    pv[0] = 0;
    if (ply > 0 && IsRepetition(pos))
        return 0;

    // 5. Table probe; the root takes the move but never the cut-off
    Move hash_move;
    int hash_score;
    if (HashProbe(pos.key, depth, alpha, beta, ply, hash_move, hash_score) && ply > 0)
        return hash_score;

    // 6. Ply limit
    if (ply >= MAX_PLY)
        return StaticEval(pos);

    Move child_pv[PV_SIZE];
    UndoInfo undo;
    int us = pos.side;
    int in_check = InCheck(pos, us);

    // 7. Null move, with no verification search
    if (beta < INF_SCORE && null_ok && !in_check && HasPieces(pos)) {
        MakeNullMove(pos, undo);
        HashPrefetch(pos.key);
        int v = -AlphaBeta(pos, ply + 1, -beta, -beta + 1, depth - NULL_MOVE_REDUCTION, child_pv, 0);
        UnmakeNullMove(pos, undo);
        if (stop_flag)
            return 0;
        if (v >= beta) {
            HashStore(pos.key, 0, v, BOUND_LOWER, depth, ply);
            return v;
        }
    }

    // 8. Move loop. A level's root takes its moves in the order of its
    // lines, so none of them is reduced.
    Bitboard pin_lines = PinLines(pos, us);
    bool level = ply == 0 && level_root.count > 0;
    MovePicker picker;
    if (level)
        PickerInitList(picker, level_root.moves, level_root.count);
    else
        PickerInit(picker, hash_move);
    int orig_alpha = alpha, best = -INF_SCORE, legal = 0;
    for (Move m; (m = PickNext(pos, picker, ply)) != 0;) {
        // At the root, the moves of the lines found before this one are
        // passed over.
        if (ply == 0 && root_excluded_count > 0 && IsExcludedAtRoot(m))
            continue;
        MakeMove(pos, m, undo);
        // The child probes the table unless it is a quiescence node.
        if (depth > 1)
            HashPrefetch(pos.key);
        if (LeavesKingAttacked(pos, m, us, in_check, pin_lines)) {
            UnmakeMove(pos, m, undo);
            continue;
        }

        // Check extension, else a reduction for late quiet moves
        int e = 0;
        if (GivesCheck(pos, m, us))
            e = 1;
        else if (legal >= LMR_MIN_LEGAL && depth >= LMR_MIN_DEPTH && picker.stage == STAGE_QUIETS)
            e = -1;

        int v = -AlphaBeta(pos, ply + 1, -beta, -alpha, depth - 1 + e, child_pv, 1);
        if (!stop_flag && e == -1 && v > alpha)
            v = -AlphaBeta(pos, ply + 1, -beta, -alpha, depth - 1, child_pv, 1);
        UnmakeMove(pos, m, undo);
        if (stop_flag)
            return 0;

        if (v >= beta) {
            UpdateKillersHistory(pos, m, depth, ply);
            HashStore(pos.key, m, v, BOUND_LOWER, depth, ply);
            return v;
        }
        // A level notes every move's score, exact when above the floor it
        // was searched with; its moves are all legal, so m is line `legal`.
        if (level) {
            level_root.lines[legal].score = v;
            level_root.lines[legal].exact = v > alpha;
        }
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                PvPrepend(pv, m, child_pv);
            }
            // A level's floor stays its margin below the best.
            if (level)
                alpha = best - level_root.margin > -INF_SCORE ? best - level_root.margin : -INF_SCORE;
        }
        legal++;
    }

    // 9. No legal move: mate or stalemate
    if (legal == 0)
        return in_check ? ply - MATE_SCORE : 0;

    // 10. Store the result; a level's root rewards no move
    if (alpha > orig_alpha) {
        if (!level)
            UpdateKillersHistory(pos, pv[0], depth, ply);
        HashStore(pos.key, pv[0], best, BOUND_EXACT, depth, ply);
    } else {
        HashStore(pos.key, 0, best, BOUND_UPPER, depth, ply);
    }
    return best;
}
