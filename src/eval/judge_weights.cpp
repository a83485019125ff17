// SPDX-License-Identifier: GPL-3.0-or-later
// Written by build/tune_judge (tools/tune): the judging evaluation's
// weights, middlegame and endgame, in centipawns a count. Do not edit by
// hand; fit them again (docs/web.md, "The judging evaluation").
#include "eval/judge.h"

const int judge_weights[JT_COUNT][2] = {
    { 83, 115 },  // material pawn
    { 331, 334 },  // material knight
    { 340, 354 },  // material bishop
    { 420, 668 },  // material rook
    { 945, 1113 },  // material queen
    { 0, 0 },  // pawn a1
    { 0, 0 },  // pawn b1
    { 0, 0 },  // pawn c1
    { 0, 0 },  // pawn d1
    { -17, -12 },  // pawn a2
    { -11, -9 },  // pawn b2
    { -14, 11 },  // pawn c2
    { -33, 20 },  // pawn d2
    { -26, -22 },  // pawn a3
    { -24, -14 },  // pawn b3
    { -17, -7 },  // pawn c3
    { -36, -4 },  // pawn d3
    { -16, -20 },  // pawn a4
    { -19, -10 },  // pawn b4
    { 6, -23 },  // pawn c4
    { 0, -25 },  // pawn d4
    { 1, -15 },  // pawn a5
    { 7, -10 },  // pawn b5
    { 18, -11 },  // pawn c5
    { 23, -15 },  // pawn d5
    { 30, -23 },  // pawn a6
    { 21, 5 },  // pawn b6
    { 26, 16 },  // pawn c6
    { 67, 2 },  // pawn d6
    { 27, -8 },  // pawn a7
    { -51, 41 },  // pawn b7
    { 33, 66 },  // pawn c7
    { 3, 65 },  // pawn d7
    { 0, 0 },  // pawn a8
    { 0, 0 },  // pawn b8
    { 0, 0 },  // pawn c8
    { 0, 0 },  // pawn d8
    { -21, -130 },  // knight a1
    { -28, -27 },  // knight b1
    { -30, -6 },  // knight c1
    { -11, 10 },  // knight d1
    { -26, -15 },  // knight a2
    { -25, 1 },  // knight b2
    { -10, 2 },  // knight c2
    { 1, 1 },  // knight d2
    { -41, -1 },  // knight a3
    { -5, 10 },  // knight b3
    { -2, 15 },  // knight c3
    { -1, 24 },  // knight d3
    { -5, 2 },  // knight a4
    { 15, 13 },  // knight b4
    { 10, 31 },  // knight c4
    { 12, 33 },  // knight d4
    { 13, 15 },  // knight a5
    { 13, 29 },  // knight b5
    { 29, 44 },  // knight c5
    { 25, 58 },  // knight d5
    { 35, -13 },  // knight a6
    { 37, -11 },  // knight b6
    { 62, 16 },  // knight c6
    { 75, 19 },  // knight d6
    { -3, -13 },  // knight a7
    { -11, 15 },  // knight b7
    { 35, -7 },  // knight c7
    { 18, 17 },  // knight d7
    { -98, -74 },  // knight a8
    { -34, -34 },  // knight b8
    { -19, -5 },  // knight c8
    { -4, -18 },  // knight d8
    { -2, 2 },  // bishop a1
    { 11, -28 },  // bishop b1
    { -12, 3 },  // bishop c1
    { -10, -4 },  // bishop d1
    { 21, -22 },  // bishop a2
    { 25, -14 },  // bishop b2
    { 6, -6 },  // bishop c2
    { -1, -4 },  // bishop d2
    { 7, -16 },  // bishop a3
    { 7, 6 },  // bishop b3
    { 3, 25 },  // bishop c3
    { 5, 15 },  // bishop d3
    { 11, -4 },  // bishop a4
    { 10, 14 },  // bishop b4
    { 1, 23 },  // bishop c4
    { 22, 33 },  // bishop d4
    { -19, 1 },  // bishop a5
    { 7, 18 },  // bishop b5
    { 8, 18 },  // bishop c5
    { 21, 56 },  // bishop d5
    { 33, -22 },  // bishop a6
    { 56, -39 },  // bishop b6
    { 42, 29 },  // bishop c6
    { 27, 8 },  // bishop d6
    { -16, -23 },  // bishop a7
    { -15, 5 },  // bishop b7
    { 12, -19 },  // bishop c7
    { -41, 18 },  // bishop d7
    { -48, -53 },  // bishop a8
    { -20, -27 },  // bishop b8
    { -57, 0 },  // bishop c8
    { -95, 6 },  // bishop d8
    { -24, -22 },  // rook a1
    { -22, -16 },  // rook b1
    { -6, -20 },  // rook c1
    { 3, -25 },  // rook d1
    { -45, -16 },  // rook a2
    { -39, -10 },  // rook b2
    { -10, -18 },  // rook c2
    { -21, -10 },  // rook d2
    { -29, 1 },  // rook a3
    { -16, 6 },  // rook b3
    { -23, 9 },  // rook c3
    { -3, -19 },  // rook d3
    { -37, 13 },  // rook a4
    { 11, -8 },  // rook b4
    { -17, 4 },  // rook c4
    { -15, 4 },  // rook d4
    { -9, 10 },  // rook a5
    { -3, 16 },  // rook b5
    { 9, -4 },  // rook c5
    { 11, 4 },  // rook d5
    { 14, 8 },  // rook a6
    { 41, -4 },  // rook b6
    { 46, -10 },  // rook c6
    { 34, -4 },  // rook d6
    { 33, 13 },  // rook a7
    { -21, 29 },  // rook b7
    { 48, -5 },  // rook c7
    { 35, 17 },  // rook d7
    { 22, 14 },  // rook a8
    { 0, 25 },  // rook b8
    { -40, 28 },  // rook c8
    { 71, -7 },  // rook d8
    { -43, -35 },  // queen a1
    { -16, -13 },  // queen b1
    { -13, -39 },  // queen c1
    { 3, -24 },  // queen d1
    { -14, -41 },  // queen a2
    { 7, -64 },  // queen b2
    { 5, -43 },  // queen c2
    { 13, -33 },  // queen d2
    { -3, -23 },  // queen a3
    { -2, 16 },  // queen b3
    { -1, 19 },  // queen c3
    { -15, 36 },  // queen d3
    { -4, 2 },  // queen a4
    { 5, -12 },  // queen b4
    { -11, 20 },  // queen c4
    { -8, 60 },  // queen d4
    { 13, -14 },  // queen a5
    { -10, 38 },  // queen b5
    { 4, 33 },  // queen c5
    { -2, 56 },  // queen d5
    { -13, 46 },  // queen a6
    { 46, 1 },  // queen b6
    { -8, 49 },  // queen c6
    { 43, 25 },  // queen d6
    { 3, -25 },  // queen a7
    { -23, 29 },  // queen b7
    { 11, 39 },  // queen c7
    { 1, 32 },  // queen d7
    { -17, -119 },  // queen a8
    { 20, -42 },  // queen b8
    { 6, 8 },  // queen c8
    { 26, 19 },  // queen d8
    { 22, -45 },  // king a1
    { 38, -30 },  // king b1
    { 8, -18 },  // king c1
    { 9, -43 },  // king d1
    { 40, -30 },  // king a2
    { 35, -4 },  // king b2
    { -21, 3 },  // king c2
    { -20, -4 },  // king d2
    { 14, -26 },  // king a3
    { 32, -8 },  // king b3
    { -8, 4 },  // king c3
    { -22, 6 },  // king d3
    { 32, -33 },  // king a4
    { -6, 2 },  // king b4
    { -63, 28 },  // king c4
    { -27, 16 },  // king d4
    { 6, -21 },  // king a5
    { 49, 14 },  // king b5
    { -40, 24 },  // king c5
    { -83, 29 },  // king d5
    { 35, -41 },  // king a6
    { 17, 40 },  // king b6
    { -8, 36 },  // king c6
    { -18, 36 },  // king d6
    { 11, -34 },  // king a7
    { 41, 42 },  // king b7
    { 2, 57 },  // king c7
    { -10, 48 },  // king d7
    { -26, -81 },  // king a8
    { -9, 18 },  // king b8
    { -48, 15 },  // king c8
    { 18, 0 },  // king d8
    { -42, -12 },  // mobility knight 0
    { -16, -35 },  // mobility knight 1
    { -5, -14 },  // mobility knight 2
    { -3, 13 },  // mobility knight 3
    { 3, 11 },  // mobility knight 4
    { 9, 23 },  // mobility knight 5
    { 16, 12 },  // mobility knight 6
    { 24, 9 },  // mobility knight 7
    { 15, -5 },  // mobility knight 8
    { -27, -45 },  // mobility bishop 0
    { -17, -14 },  // mobility bishop 1
    { -7, 4 },  // mobility bishop 2
    { -3, 7 },  // mobility bishop 3
    { 4, 16 },  // mobility bishop 4
    { 5, 21 },  // mobility bishop 5
    { 12, 16 },  // mobility bishop 6
    { 13, 16 },  // mobility bishop 7
    { 17, 11 },  // mobility bishop 8
    { 20, 14 },  // mobility bishop 9
    { 22, -16 },  // mobility bishop 10
    { 11, -9 },  // mobility bishop 11
    { 3, -21 },  // mobility bishop 12
    { -53, -1 },  // mobility bishop 13
    { -36, -28 },  // mobility rook 0
    { -23, -34 },  // mobility rook 1
    { -14, -29 },  // mobility rook 2
    { -8, -19 },  // mobility rook 3
    { -8, -1 },  // mobility rook 4
    { -2, 2 },  // mobility rook 5
    { -3, 8 },  // mobility rook 6
    { 1, -2 },  // mobility rook 7
    { 6, 11 },  // mobility rook 8
    { 8, 15 },  // mobility rook 9
    { 12, 14 },  // mobility rook 10
    { 7, 25 },  // mobility rook 11
    { 9, 24 },  // mobility rook 12
    { 7, 20 },  // mobility rook 13
    { 45, -7 },  // mobility rook 14
    { -23, -12 },  // mobility queen 0
    { -26, 13 },  // mobility queen 1
    { -22, -15 },  // mobility queen 2
    { -14, -55 },  // mobility queen 3
    { -9, -76 },  // mobility queen 4
    { -11, -11 },  // mobility queen 5
    { -11, 3 },  // mobility queen 6
    { -6, -3 },  // mobility queen 7
    { -5, -10 },  // mobility queen 8
    { -3, 5 },  // mobility queen 9
    { 0, 7 },  // mobility queen 10
    { 1, 12 },  // mobility queen 11
    { -4, 28 },  // mobility queen 12
    { 0, 39 },  // mobility queen 13
    { -1, 15 },  // mobility queen 14
    { 4, 27 },  // mobility queen 15
    { -1, 41 },  // mobility queen 16
    { -2, 50 },  // mobility queen 17
    { 3, 37 },  // mobility queen 18
    { 18, 23 },  // mobility queen 19
    { 28, 9 },  // mobility queen 20
    { 31, -11 },  // mobility queen 21
    { 22, -12 },  // mobility queen 22
    { 11, -71 },  // mobility queen 23
    { 13, 3 },  // mobility queen 24
    { 5, -16 },  // mobility queen 25
    { 1, -5 },  // mobility queen 26
    { -2, -16 },  // mobility queen 27
    { 0, 0 },  // passed pawn, rank 1
    { 18, 12 },  // passed pawn, rank 2
    { -19, 10 },  // passed pawn, rank 3
    { -18, 22 },  // passed pawn, rank 4
    { -31, 58 },  // passed pawn, rank 5
    { -45, 124 },  // passed pawn, rank 6
    { 12, 164 },  // passed pawn, rank 7
    { 0, 0 },  // passed pawn, rank 8
    { 5, -7 },  // passed: own king to stop
    { -3, 10 },  // passed: enemy king to stop
    { -8, -6 },  // passed: blocked
    { -11, 16 },  // passed: free
    { -17, -8 },  // doubled
    { -11, -14 },  // isolated
    { 6, 8 },  // phalanx
    { 15, 14 },  // supported
    { 27, 86 },  // bishop pair
    { 37, -9 },  // rook open file
    { 11, 17 },  // rook half-open file
    { 13, -8 },  // king shield
    { -21, -13 },  // king open files
    { 3, -8 },  // king zone: knight
    { 7, -4 },  // king zone: bishop
    { 1, 0 },  // king zone: rook
    { 7, 18 },  // king zone: queen
    { 6, 0 },  // king danger
    { 66, 106 },  // pawn threat, mover
    { 58, 28 },  // pawn threat, waiter
    { 71, 130 },  // minor threat, mover
    { 49, 22 },  // minor threat, waiter
    { 164, 86 },  // rook threat, mover
    { 78, -10 },  // rook threat, waiter
    { 45, 103 },  // hanging, mover
    { 27, 18 },  // hanging, waiter
    { 28, 8 },  // tempo
};
