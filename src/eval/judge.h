// SPDX-License-Identifier: GPL-3.0-or-later
// The judging evaluation, which the "Review Eval" option turns on: every
// term computed from scratch, weighed twice (middlegame and endgame) and
// blended by the phase. Its weights were fitted to Stockfish's scores of
// quiet positions by tools/tune (docs/web.md, "The judging evaluation").
#pragma once

#include <stdint.h>

#include "board/types.h"

// The weighed terms, each a count from white's point of view (white's
// count less black's). Piece-square terms are by piece type and square seen
// from the piece's own side, files e-h folded onto d-a: rank * 4 + file.
enum JudgeTerm {
    JT_MATERIAL = 0,                  // pawn, knight, bishop, rook, queen
    JT_PSQ = JT_MATERIAL + 5,         // 6 piece types x 32 squares
    JT_MOBILITY = JT_PSQ + 6 * 32,    // by the squares reached: knight 0-8, bishop 0-13,
                                      // rook 0-14, queen 0-27 (judge_mobility_first)
    JT_PASSED = JT_MOBILITY + 66,     // passed pawns by rank, own first rank first
    JT_PASSED_OWN_KING = JT_PASSED + 8,  // own king's distance to the stop square x (rank - 1)
    JT_PASSED_ENEMY_KING,             // the enemy king's distance, likewise
    JT_PASSED_BLOCKED,                // stop square taken, x (rank - 1)
    JT_PASSED_FREE,                   // stop square empty and not attacked, x (rank - 1)
    JT_DOUBLED,
    JT_ISOLATED,
    JT_PHALANX,
    JT_SUPPORTED,
    JT_BISHOP_PAIR,
    JT_ROOK_OPEN,
    JT_ROOK_HALF_OPEN,
    JT_KING_SHIELD,                   // own pawns one or two ranks before the king
    JT_KING_OPEN_FILES,               // files at the king without an own pawn
    JT_KING_ZONE,                     // 4: knight, bishop, rook, queen squares next to the king
    JT_KING_DANGER = JT_KING_ZONE + 4,   // the attack units squared, / 16
    JT_PAWN_THREAT_MOVER,             // enemy pieces attacked by pawns, side to move's
    JT_PAWN_THREAT_WAITER,            // the same for the side not to move
    JT_MINOR_THREAT_MOVER,            // enemy rooks and queens attacked by knights, bishops
    JT_MINOR_THREAT_WAITER,
    JT_ROOK_THREAT_MOVER,             // enemy queens attacked by rooks
    JT_ROOK_THREAT_WAITER,
    JT_HANGING_MOVER,                 // enemy pieces attacked and not defended
    JT_HANGING_WAITER,
    JT_TEMPO,
    JT_OUTPOST,                       // 2: knight, bishop on ranks 4-6, defended by a pawn
                                      // and out of reach of the enemy pawns
    JT_SAFE_CHECK = JT_OUTPOST + 2,   // 4: knight, bishop, rook, queen squares that check
                                      // the enemy king, reached and not attacked by it
    JT_UNSTOPPABLE = JT_SAFE_CHECK + 4,  // passed pawns the bare enemy king cannot catch
    JT_PASSED_SUPPORTED,              // defended by a pawn, x (rank - 1)
    JT_ROOK_BEHIND_PASSED,            // an own rook behind it on its file, x (rank - 1)
    JT_KNIGHT_PAWNS,                  // knights x (own pawns - 5)
    JT_ROOK_PAWNS,                    // rooks x (own pawns - 5)
    JT_COUNT
};

// Where each piece type's mobility terms begin, from JT_MOBILITY, by type.
extern const int judge_mobility_first[5];

// The phase runs from 0 (kings and pawns) to JUDGE_PHASE_MAX (a full set of
// pieces or more): knight and bishop 1, rook 2, queen 4.
const int JUDGE_PHASE_MAX = 24;
// The endgame weight is scaled by scale / JUDGE_SCALE_ONE.
const int JUDGE_SCALE_ONE = 4;

// The terms of a position, as the tuner reads them.
struct JudgeTrace {
    int16_t count[JT_COUNT];
    int phase;
    int scale;
};

// Set by the "Review Eval" option: StaticEval answers with JudgeEval.
extern bool judge_eval_on;

// Set by the "Review Eval" option, not by a level's converting: JudgeEval
// adds the review's network's correction (eval/judge_net.h). A change
// empties the scores JudgeEval keeps.
void SetJudgeNet(bool on);

// Score in centipawns from the side to move's point of view. Kept out of
// line and cold, so that StaticEval's default path stays as it was.
__attribute__((noinline, cold)) int JudgeEval(const Position& pos);

// Allocates the table of scores JudgeEval keeps, once, at the engine's
// start; without it (the memory refused) every position is weighed afresh.
void ReserveJudgeScores();

// The terms of pos; JudgeEval is their weighed sum.
void JudgeTraceOf(const Position& pos, JudgeTrace& trace);

// The weights, middlegame and endgame, by term.
extern const int judge_weights[JT_COUNT][2];
