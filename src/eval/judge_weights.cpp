// SPDX-License-Identifier: GPL-3.0-or-later
// Written by build/tune_judge (tools/tune): the judging evaluation's
// weights, middlegame and endgame, in centipawns a count. Do not edit by
// hand; fit them again (docs/web.md, "The judging evaluation").
#include "eval/judge.h"

const int judge_weights[JT_COUNT][2] = {
    { 85, 112 },  // material pawn
    { 344, 314 },  // material knight
    { 345, 332 },  // material bishop
    { 437, 636 },  // material rook
    { 897, 1117 },  // material queen
    { 0, 0 },  // pawn a1
    { 0, 0 },  // pawn b1
    { 0, 0 },  // pawn c1
    { 0, 0 },  // pawn d1
    { -13, -12 },  // pawn a2
    { -14, 0 },  // pawn b2
    { -17, 13 },  // pawn c2
    { -37, 27 },  // pawn d2
    { -23, -17 },  // pawn a3
    { -27, -12 },  // pawn b3
    { -20, -3 },  // pawn c3
    { -37, -4 },  // pawn d3
    { -11, -24 },  // pawn a4
    { -23, 4 },  // pawn b4
    { 5, -28 },  // pawn c4
    { 2, -23 },  // pawn d4
    { 3, -21 },  // pawn a5
    { 6, -11 },  // pawn b5
    { 16, 1 },  // pawn c5
    { 25, -19 },  // pawn d5
    { 24, -17 },  // pawn a6
    { 29, -16 },  // pawn b6
    { 23, 13 },  // pawn c6
    { 53, 6 },  // pawn d6
    { 51, -3 },  // pawn a7
    { -57, 23 },  // pawn b7
    { 34, 55 },  // pawn c7
    { 10, 67 },  // pawn d7
    { 0, 0 },  // pawn a8
    { 0, 0 },  // pawn b8
    { 0, 0 },  // pawn c8
    { 0, 0 },  // pawn d8
    { 3, -239 },  // knight a1
    { -30, -34 },  // knight b1
    { -37, -3 },  // knight c1
    { -8, 12 },  // knight d1
    { -36, -4 },  // knight a2
    { -24, -9 },  // knight b2
    { -11, 15 },  // knight c2
    { -3, 11 },  // knight d2
    { -44, 3 },  // knight a3
    { -10, 24 },  // knight b3
    { -4, 16 },  // knight c3
    { 2, 23 },  // knight d3
    { -2, 8 },  // knight a4
    { -3, 36 },  // knight b4
    { 18, 29 },  // knight c4
    { 14, 22 },  // knight d4
    { 30, -3 },  // knight a5
    { 11, 29 },  // knight b5
    { 33, 45 },  // knight c5
    { 23, 53 },  // knight d5
    { 8, 11 },  // knight a6
    { 21, 0 },  // knight b6
    { 73, 4 },  // knight c6
    { 62, 11 },  // knight d6
    { 24, -8 },  // knight a7
    { 4, -9 },  // knight b7
    { 20, 16 },  // knight c7
    { -2, 59 },  // knight d7
    { -109, -91 },  // knight a8
    { -30, -17 },  // knight b8
    { 0, 5 },  // knight c8
    { 7, -15 },  // knight d8
    { 20, 11 },  // bishop a1
    { 38, -42 },  // bishop b1
    { -9, 7 },  // bishop c1
    { -10, -5 },  // bishop d1
    { 25, -19 },  // bishop a2
    { 28, -19 },  // bishop b2
    { 9, -4 },  // bishop c2
    { 3, -8 },  // bishop d2
    { 6, 11 },  // bishop a3
    { 16, 18 },  // bishop b3
    { 5, 26 },  // bishop c3
    { 11, 7 },  // bishop d3
    { 13, 8 },  // bishop a4
    { -8, 19 },  // bishop b4
    { 7, 19 },  // bishop c4
    { 21, 34 },  // bishop d4
    { -29, 14 },  // bishop a5
    { 10, 14 },  // bishop b5
    { 7, 19 },  // bishop c5
    { 8, 56 },  // bishop d5
    { 32, -25 },  // bishop a6
    { 46, -55 },  // bishop b6
    { 44, 13 },  // bishop c6
    { 48, -19 },  // bishop d6
    { -37, -28 },  // bishop a7
    { -3, 4 },  // bishop b7
    { -12, -2 },  // bishop c7
    { -44, 33 },  // bishop d7
    { -88, -47 },  // bishop a8
    { -33, 5 },  // bishop b8
    { -33, -39 },  // bishop c8
    { -91, -9 },  // bishop d8
    { -20, -28 },  // rook a1
    { -20, -14 },  // rook b1
    { -6, -18 },  // rook c1
    { 5, -28 },  // rook d1
    { -48, -42 },  // rook a2
    { -35, -18 },  // rook b2
    { 4, -12 },  // rook c2
    { -17, -20 },  // rook d2
    { -27, -3 },  // rook a3
    { -8, 6 },  // rook b3
    { -24, 5 },  // rook c3
    { -6, -25 },  // rook d3
    { -32, 4 },  // rook a4
    { 16, -7 },  // rook b4
    { -31, 5 },  // rook c4
    { -18, -2 },  // rook d4
    { -9, 14 },  // rook a5
    { -15, 11 },  // rook b5
    { 16, -1 },  // rook c5
    { 20, -6 },  // rook d5
    { 74, -6 },  // rook a6
    { 30, 11 },  // rook b6
    { 31, 10 },  // rook c6
    { 26, 19 },  // rook d6
    { 11, 14 },  // rook a7
    { -28, 37 },  // rook b7
    { 45, 16 },  // rook c7
    { 33, 27 },  // rook d7
    { -20, 21 },  // rook a8
    { 34, 16 },  // rook b8
    { -50, 31 },  // rook c8
    { 71, -17 },  // rook d8
    { -26, -58 },  // queen a1
    { -35, -30 },  // queen b1
    { -20, -30 },  // queen c1
    { -3, -4 },  // queen d1
    { 7, -32 },  // queen a2
    { 7, -45 },  // queen b2
    { -3, -29 },  // queen c2
    { 8, -17 },  // queen d2
    { -18, -6 },  // queen a3
    { -9, 43 },  // queen b3
    { -6, 29 },  // queen c3
    { -22, 44 },  // queen d3
    { -4, -22 },  // queen a4
    { 17, -33 },  // queen b4
    { -12, 26 },  // queen c4
    { -15, 72 },  // queen d4
    { -2, 38 },  // queen a5
    { -5, 39 },  // queen b5
    { 13, 27 },  // queen c5
    { -12, 49 },  // queen d5
    { 1, 35 },  // queen a6
    { 50, -4 },  // queen b6
    { -7, 67 },  // queen c6
    { 31, 13 },  // queen d6
    { 10, -50 },  // queen a7
    { -24, -9 },  // queen b7
    { -2, 39 },  // queen c7
    { 6, 26 },  // queen d7
    { -20, -157 },  // queen a8
    { 58, -62 },  // queen b8
    { 38, -17 },  // queen c8
    { 0, 58 },  // queen d8
    { 32, -74 },  // king a1
    { 39, -44 },  // king b1
    { 0, -12 },  // king c1
    { 7, -43 },  // king d1
    { 49, -49 },  // king a2
    { 28, -8 },  // king b2
    { -27, -1 },  // king c2
    { -31, 2 },  // king d2
    { -24, -12 },  // king a3
    { 6, -3 },  // king b3
    { 3, -6 },  // king c3
    { -13, -3 },  // king d3
    { 46, -23 },  // king a4
    { -18, 3 },  // king b4
    { -68, 25 },  // king c4
    { -30, 10 },  // king d4
    { -64, -13 },  // king a5
    { 99, 17 },  // king b5
    { -23, 10 },  // king c5
    { -42, 20 },  // king d5
    { 33, -24 },  // king a6
    { 44, 40 },  // king b6
    { -11, 43 },  // king c6
    { -11, 42 },  // king d6
    { 27, -15 },  // king a7
    { 39, 50 },  // king b7
    { -10, 55 },  // king c7
    { -32, 36 },  // king d7
    { -1, -47 },  // king a8
    { -1, 41 },  // king b8
    { -90, 12 },  // king c8
    { 43, -30 },  // king d8
    { -42, -21 },  // mobility knight 0
    { -15, -29 },  // mobility knight 1
    { -5, -14 },  // mobility knight 2
    { -4, 14 },  // mobility knight 3
    { 3, 4 },  // mobility knight 4
    { 9, 17 },  // mobility knight 5
    { 18, 8 },  // mobility knight 6
    { 25, 16 },  // mobility knight 7
    { 10, 4 },  // mobility knight 8
    { -24, -69 },  // mobility bishop 0
    { -17, -31 },  // mobility bishop 1
    { -6, 6 },  // mobility bishop 2
    { -1, 3 },  // mobility bishop 3
    { 4, 17 },  // mobility bishop 4
    { 3, 26 },  // mobility bishop 5
    { 10, 22 },  // mobility bishop 6
    { 12, 28 },  // mobility bishop 7
    { 13, 18 },  // mobility bishop 8
    { 29, 8 },  // mobility bishop 9
    { 12, -7 },  // mobility bishop 10
    { 19, -9 },  // mobility bishop 11
    { -8, 3 },  // mobility bishop 12
    { -47, -15 },  // mobility bishop 13
    { -28, -40 },  // mobility rook 0
    { -15, -33 },  // mobility rook 1
    { -7, -34 },  // mobility rook 2
    { 0, -25 },  // mobility rook 3
    { -1, -6 },  // mobility rook 4
    { 5, 1 },  // mobility rook 5
    { 0, 7 },  // mobility rook 6
    { 8, -1 },  // mobility rook 7
    { 7, 17 },  // mobility rook 8
    { 6, 19 },  // mobility rook 9
    { 14, 15 },  // mobility rook 10
    { 4, 23 },  // mobility rook 11
    { -6, 34 },  // mobility rook 12
    { 2, 19 },  // mobility rook 13
    { 11, 4 },  // mobility rook 14
    { -13, 1 },  // mobility queen 0
    { -19, 30 },  // mobility queen 1
    { -16, 6 },  // mobility queen 2
    { -9, -55 },  // mobility queen 3
    { -3, -66 },  // mobility queen 4
    { -6, 4 },  // mobility queen 5
    { -7, 13 },  // mobility queen 6
    { 0, -5 },  // mobility queen 7
    { -2, -5 },  // mobility queen 8
    { 4, -36 },  // mobility queen 9
    { 6, -1 },  // mobility queen 10
    { 5, -19 },  // mobility queen 11
    { -2, 25 },  // mobility queen 12
    { 0, 40 },  // mobility queen 13
    { -4, 12 },  // mobility queen 14
    { 15, 10 },  // mobility queen 15
    { -3, 30 },  // mobility queen 16
    { -3, 67 },  // mobility queen 17
    { -3, 47 },  // mobility queen 18
    { 4, 35 },  // mobility queen 19
    { 14, 21 },  // mobility queen 20
    { -2, 9 },  // mobility queen 21
    { 37, -15 },  // mobility queen 22
    { -24, -103 },  // mobility queen 23
    { 12, -33 },  // mobility queen 24
    { 0, -17 },  // mobility queen 25
    { 22, 36 },  // mobility queen 26
    { -5, -31 },  // mobility queen 27
    { 0, 0 },  // passed pawn, rank 1
    { 18, 9 },  // passed pawn, rank 2
    { -6, 4 },  // passed pawn, rank 3
    { -9, 25 },  // passed pawn, rank 4
    { -22, 51 },  // passed pawn, rank 5
    { -32, 107 },  // passed pawn, rank 6
    { 36, 143 },  // passed pawn, rank 7
    { 0, 0 },  // passed pawn, rank 8
    { 5, -7 },  // passed: own king to stop
    { -4, 10 },  // passed: enemy king to stop
    { -7, -3 },  // passed: blocked
    { -9, 16 },  // passed: free
    { -15, 1 },  // doubled
    { -13, -15 },  // isolated
    { 6, 5 },  // phalanx
    { 15, 10 },  // supported
    { 29, 87 },  // bishop pair
    { 34, -6 },  // rook open file
    { 11, 20 },  // rook half-open file
    { 17, -6 },  // king shield
    { -16, -15 },  // king open files
    { 0, -4 },  // king zone: knight
    { 6, -4 },  // king zone: bishop
    { 3, -1 },  // king zone: rook
    { 5, 26 },  // king zone: queen
    { 6, 0 },  // king danger
    { 50, 162 },  // pawn threat, mover
    { 58, 38 },  // pawn threat, waiter
    { 66, 129 },  // minor threat, mover
    { 48, 6 },  // minor threat, waiter
    { 213, 125 },  // rook threat, mover
    { 74, -32 },  // rook threat, waiter
    { 49, 121 },  // hanging, mover
    { 28, 21 },  // hanging, waiter
    { 28, 9 },  // tempo
};
