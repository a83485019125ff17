// SPDX-License-Identifier: GPL-3.0-or-later
// The review's network: a small net over the pieces' squares whose output is
// added to the judging evaluation's score when the "Review Eval" option is
// on. It was trained on millions of positions scored by Stockfish, on what
// the judging evaluation's terms leave out (tools/tune/train_judge_net.cpp,
// docs/web.md, "The review's network").
//
// Its inputs are the pieces, each by whose it is (the side to move's or the
// other's), its type and its square, seen from the side to move, and
// mirrored left to right when the side to move's king stands on files e-h:
// a position and its mirror by colour or by file give the same inputs.
// One hidden layer of clipped linear units, in whole numbers, so that every
// program computes the same score.
#pragma once

#include <stdint.h>

#include "board/types.h"

const int JUDGE_NET_INPUTS = 2 * 6 * 64;
const int JUDGE_NET_HIDDEN = 64;
// The most inputs a position has on: one per piece.
const int JUDGE_NET_MAX_ACTIVE = 32;

// A hidden unit's value runs from 0 to JUDGE_NET_ONE (1.0 in training);
// output weights are in 1 / JUDGE_NET_OUT_ONE.
const int JUDGE_NET_ONE = 255;
const int JUDGE_NET_OUT_ONE = 1024;

struct JudgeNetWeights {
    int16_t input[JUDGE_NET_INPUTS][JUDGE_NET_HIDDEN];  // by input, then by unit
    int16_t bias[JUDGE_NET_HIDDEN];
    int16_t output[JUDGE_NET_HIDDEN];
    int32_t output_bias;
};

// The trained weights (src/eval/judge_net_weights.cpp).
extern const JudgeNetWeights judge_net;

// The inputs of pos that are on, at most JUDGE_NET_MAX_ACTIVE; returns how many.
int JudgeNetInputs(const Position& pos, uint16_t* inputs);

// The output of net for the inputs on, in centipawns.
int JudgeNetOutput(const JudgeNetWeights& net, const uint16_t* inputs, int count);

// The network's correction to the judging evaluation, in centipawns from
// the side to move's point of view.
int JudgeNetScore(const Position& pos);
