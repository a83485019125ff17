// SPDX-License-Identifier: GPL-3.0-or-later
// Static evaluation: material, piece-square points, sliding-piece mobility,
// passed pawns and a king term.
#pragma once

#include "board/types.h"

// Mobility is counted only while the material difference lies within
// -LAZY_WINDOW .. LAZY_WINDOW.
const int LAZY_WINDOW = 199;

// Score in centipawns from the side to move's point of view.
int StaticEval(const Position& pos);

// The terms of one colour, from that colour's point of view.
int Mobility(const Position& pos, int color);
int PassedPawns(const Position& pos, int color);
int KingSafety(const Position& pos, int color);
