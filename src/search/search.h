// SPDX-License-Identifier: GPL-3.0-or-later
// The alpha-beta search, the quiescence search and the principal variation.
#pragma once

#include "board/types.h"

// A side with no legal move that is in check at ply p scores p - MATE_SCORE;
// every window lies within -INF_SCORE .. INF_SCORE.
const int INF_SCORE = 32767;

// Principal variations: up to MAX_PLY moves and a terminating 0.
const int PV_SIZE = MAX_PLY + 1;

// Lines one iteration can search: more than any position has legal moves.
const int MAX_ROOT_LINES = MAX_MOVES;

// One line of the root: its exact score, from the side to move's point of
// view, and its moves; pv[0] is the root move (0 when the root has none).
struct RootLine {
    int score;
    Move pv[PV_SIZE];
};

// The lines of the last finished iteration, best first: the driver copies
// them here once an iteration has finished, and reads its answer from them.
extern RootLine root_lines[MAX_ROOT_LINES];
extern int root_line_count;

// Root moves that AlphaBeta at ply 0 passes over: the first moves of the
// lines already found in the iteration. Set by SearchRootLines.
extern Move root_excluded[MAX_ROOT_LINES];
extern int root_excluded_count;

// The line m followed by the child's line, its 0 included.
inline void PvPrepend(Move* pv, Move m, const Move* child_pv) {
    pv[0] = m;
    int i = 0;
    do {
        pv[i + 1] = child_pv[i];
    } while (child_pv[i++] != 0);
}

// One legal move at the root with its score from the last finished
// iteration of a level's search. exact is 0 when the score is only an
// upper bound (the move scored at or below the margin under the best).
struct LevelLine {
    Move move;
    int score;
    int exact;
};

// The root of a level's search, while SearchLevelLines runs (count is 0
// otherwise): AlphaBeta at ply 0 takes the count moves of `moves` in their
// order, searches each with a window whose floor stays `margin` below the
// best score so far, and notes each one's score in lines, with moves[i]
// the move of lines[i].
struct LevelRoot {
    Move* moves;
    LevelLine* lines;
    int count;
    int margin;
};
extern LevelRoot level_root;

// One iteration at depth: up to count lines into lines, best first. Line i
// is the best line of the root moves that the lines before it do not start
// with, searched with the full window and lengthened from the table. Gives
// the number of lines: count, or fewer when the root has fewer legal moves,
// and one line with an empty pv and the mate or stalemate score when it has
// none. Once stop_flag is set the lines are unfinished and it gives 0.
int SearchRootLines(Position& pos, int depth, int count, RootLine* lines);

// The legal moves of pos into lines (at most MAX_MOVES); returns how many.
int GenLevelLines(Position& pos, LevelLine* lines);

// A level's iteration of depth `depth` over the root moves of lines, in
// their order: the first move with the full window, every other one with a
// window whose floor is `margin` below the best score so far, so that each
// move within the margin of the best gets an exact score. Leaves lines
// sorted by score, best first (the order of equal scores kept), fills pv
// with the best line and returns its score. Returns 0 at once when
// stop_flag is set; the lines then keep the previous order but may hold
// scores of this unfinished iteration.
int SearchLevelLines(Position& pos, int depth, int margin, LevelLine* lines, int count, Move* pv);

// Fail-soft alpha-beta over the position; pv receives the best line (empty
// when no move raised alpha). Returns 0 at once from every node once
// stop_flag is set; pos is always restored.
int AlphaBeta(Position& pos, int ply, int alpha, int beta, int depth, Move* pv, int null_ok);

// Fail-soft stand-pat search over the captures and promotions that do not
// lose material.
int QSearch(Position& pos, int ply, int alpha, int beta, Move* pv);

// True when the position occurred before with the same side to move, at
// least four plies back and after the last irreversible move.
bool IsRepetition(const Position& pos);

// Half-moves without a capture or a pawn move after which the game is drawn.
const int FIFTY_MOVE_PLIES = 100;

// True when the game is drawn by rule in pos: its position stands there for
// the third time (the game's keys counted, same side to move, none before
// the last irreversible move), or FIFTY_MOVE_PLIES half-moves have gone by
// without a capture or a pawn move. Mate is not looked at: a mate on the
// hundredth half-move wins, but no line goes on after a mate anyway.
bool IsDrawByRule(const Position& pos);

// Lengthens pv by the table moves that follow it, up to MAX_PLY moves in all,
// and ends it after the first move that draws by rule (so that a cycle of
// table moves ends where its position comes for the third time). Its first
// move always stays.
void ExtractPv(Position& pos, Move* pv);
