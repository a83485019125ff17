// SPDX-License-Identifier: GPL-3.0-or-later
// Written by build/tune_judge (tools/tune): the judging evaluation's
// weights, middlegame and endgame, in centipawns a count. Do not edit by
// hand; fit them again (docs/web.md, "The judging evaluation").
#include "eval/judge.h"

const int judge_weights[JT_COUNT][2] = {
    { 82, 114 },  // material pawn
    { 318, 309 },  // material knight
    { 320, 348 },  // material bishop
    { 415, 625 },  // material rook
    { 881, 1118 },  // material queen
    { 0, 0 },  // pawn a1
    { 0, 0 },  // pawn b1
    { 0, 0 },  // pawn c1
    { 0, 0 },  // pawn d1
    { -15, -11 },  // pawn a2
    { -16, -2 },  // pawn b2
    { -17, 12 },  // pawn c2
    { -39, 17 },  // pawn d2
    { -25, -18 },  // pawn a3
    { -28, -13 },  // pawn b3
    { -20, -5 },  // pawn c3
    { -38, -6 },  // pawn d3
    { -9, -25 },  // pawn a4
    { -24, 3 },  // pawn b4
    { 5, -30 },  // pawn c4
    { 2, -24 },  // pawn d4
    { 4, -22 },  // pawn a5
    { 9, -12 },  // pawn b5
    { 19, -1 },  // pawn c5
    { 26, -20 },  // pawn d5
    { 24, -12 },  // pawn a6
    { 31, -14 },  // pawn b6
    { 26, 14 },  // pawn c6
    { 56, 9 },  // pawn d6
    { 45, 8 },  // pawn a7
    { -58, 23 },  // pawn b7
    { 34, 57 },  // pawn c7
    { 7, 73 },  // pawn d7
    { 0, 0 },  // pawn a8
    { 0, 0 },  // pawn b8
    { 0, 0 },  // pawn c8
    { 0, 0 },  // pawn d8
    { 3, -245 },  // knight a1
    { -35, -42 },  // knight b1
    { -38, -3 },  // knight c1
    { -11, 13 },  // knight d1
    { -39, -3 },  // knight a2
    { -27, -11 },  // knight b2
    { -12, 21 },  // knight c2
    { -5, 9 },  // knight d2
    { -44, 2 },  // knight a3
    { -10, 27 },  // knight b3
    { -4, 16 },  // knight c3
    { 2, 22 },  // knight d3
    { 1, 4 },  // knight a4
    { -5, 40 },  // knight b4
    { 19, 29 },  // knight c4
    { 14, 23 },  // knight d4
    { 30, -3 },  // knight a5
    { 11, 35 },  // knight b5
    { 33, 44 },  // knight c5
    { 23, 55 },  // knight d5
    { 13, 14 },  // knight a6
    { 21, 1 },  // knight b6
    { 77, -5 },  // knight c6
    { 61, 11 },  // knight d6
    { 26, -4 },  // knight a7
    { 4, -7 },  // knight b7
    { 21, 20 },  // knight c7
    { -2, 64 },  // knight d7
    { -106, -104 },  // knight a8
    { -29, -14 },  // knight b8
    { -1, 5 },  // knight c8
    { 7, -14 },  // knight d8
    { 17, 15 },  // bishop a1
    { 37, -42 },  // bishop b1
    { -10, -2 },  // bishop c1
    { -10, -5 },  // bishop d1
    { 23, -21 },  // bishop a2
    { 28, -18 },  // bishop b2
    { 8, -2 },  // bishop c2
    { 2, -7 },  // bishop d2
    { 5, 16 },  // bishop a3
    { 15, 20 },  // bishop b3
    { 7, 23 },  // bishop c3
    { 10, 7 },  // bishop d3
    { 11, 12 },  // bishop a4
    { -9, 20 },  // bishop b4
    { 6, 18 },  // bishop c4
    { 23, 21 },  // bishop d4
    { -26, 19 },  // bishop a5
    { 8, 16 },  // bishop b5
    { 9, 16 },  // bishop c5
    { 10, 45 },  // bishop d5
    { 35, -24 },  // bishop a6
    { 46, -49 },  // bishop b6
    { 45, 7 },  // bishop c6
    { 47, -24 },  // bishop d6
    { -36, -25 },  // bishop a7
    { -2, 2 },  // bishop b7
    { -12, -1 },  // bishop c7
    { -46, 37 },  // bishop d7
    { -87, -45 },  // bishop a8
    { -31, 9 },  // bishop b8
    { -33, -34 },  // bishop c8
    { -90, -2 },  // bishop d8
    { -21, -28 },  // rook a1
    { -22, -12 },  // rook b1
    { -8, -17 },  // rook c1
    { 4, -27 },  // rook d1
    { -50, -41 },  // rook a2
    { -38, -16 },  // rook b2
    { 3, -11 },  // rook c2
    { -20, -17 },  // rook d2
    { -30, 0 },  // rook a3
    { -9, 10 },  // rook b3
    { -27, 7 },  // rook c3
    { -8, -21 },  // rook d3
    { -34, 6 },  // rook a4
    { 16, -5 },  // rook b4
    { -32, 6 },  // rook c4
    { -19, 2 },  // rook d4
    { -7, 13 },  // rook a5
    { -13, 13 },  // rook b5
    { 15, 0 },  // rook c5
    { 18, -3 },  // rook d5
    { 77, -10 },  // rook a6
    { 35, 10 },  // rook b6
    { 36, 10 },  // rook c6
    { 30, 21 },  // rook d6
    { 14, 7 },  // rook a7
    { -28, 37 },  // rook b7
    { 46, 16 },  // rook c7
    { 41, 24 },  // rook d7
    { -26, 16 },  // rook a8
    { 46, 9 },  // rook b8
    { -55, 27 },  // rook c8
    { 66, -23 },  // rook d8
    { -29, -54 },  // queen a1
    { -36, -24 },  // queen b1
    { -19, -32 },  // queen c1
    { -1, -6 },  // queen d1
    { 3, -25 },  // queen a2
    { 9, -51 },  // queen b2
    { -1, -33 },  // queen c2
    { 9, -19 },  // queen d2
    { -15, -4 },  // queen a3
    { -7, 44 },  // queen b3
    { -4, 27 },  // queen c3
    { -21, 38 },  // queen d3
    { -2, -23 },  // queen a4
    { 17, -31 },  // queen b4
    { -11, 24 },  // queen c4
    { -14, 66 },  // queen d4
    { -1, 38 },  // queen a5
    { -6, 46 },  // queen b5
    { 17, 25 },  // queen c5
    { -9, 35 },  // queen d5
    { 5, 29 },  // queen a6
    { 53, -10 },  // queen b6
    { -5, 60 },  // queen c6
    { 35, 2 },  // queen d6
    { 11, -44 },  // queen a7
    { -26, 2 },  // queen b7
    { -6, 49 },  // queen c7
    { 4, 33 },  // queen d7
    { -33, -154 },  // queen a8
    { 58, -65 },  // queen b8
    { 33, -10 },  // queen c8
    { -7, 68 },  // queen d8
    { 34, -72 },  // king a1
    { 41, -41 },  // king b1
    { 3, -13 },  // king c1
    { 12, -46 },  // king d1
    { 50, -48 },  // king a2
    { 26, -5 },  // king b2
    { -25, -3 },  // king c2
    { -29, 1 },  // king d2
    { -24, -10 },  // king a3
    { 3, 0 },  // king b3
    { 6, -10 },  // king c3
    { -13, -6 },  // king d3
    { 53, -21 },  // king a4
    { -21, 4 },  // king b4
    { -69, 22 },  // king c4
    { -26, 6 },  // king d4
    { -62, -15 },  // king a5
    { 98, 18 },  // king b5
    { -27, 6 },  // king c5
    { -45, 16 },  // king d5
    { 31, -23 },  // king a6
    { 40, 41 },  // king b6
    { -21, 41 },  // king c6
    { -15, 42 },  // king d6
    { 31, -16 },  // king a7
    { 35, 51 },  // king b7
    { -13, 55 },  // king c7
    { -27, 36 },  // king d7
    { 0, -37 },  // king a8
    { 1, 44 },  // king b8
    { -88, 20 },  // king c8
    { 40, -37 },  // king d8
    { 7, 3 },  // mobility knight
    { 6, 0 },  // mobility bishop
    { 4, 2 },  // mobility rook
    { 2, 1 },  // mobility queen
    { 0, 0 },  // passed pawn, rank 1
    { 18, 10 },  // passed pawn, rank 2
    { -8, 11 },  // passed pawn, rank 3
    { -15, 38 },  // passed pawn, rank 4
    { -30, 68 },  // passed pawn, rank 5
    { -44, 125 },  // passed pawn, rank 6
    { 28, 160 },  // passed pawn, rank 7
    { 0, 0 },  // passed pawn, rank 8
    { 5, -7 },  // passed: own king to stop
    { -4, 11 },  // passed: enemy king to stop
    { -5, -10 },  // passed: blocked
    { -16, 3 },  // doubled
    { -13, -16 },  // isolated
    { 6, 5 },  // phalanx
    { 16, 9 },  // supported
    { 30, 85 },  // bishop pair
    { 33, -7 },  // rook open file
    { 9, 23 },  // rook half-open file
    { 17, -7 },  // king shield
    { -16, -14 },  // king open files
    { 1, -5 },  // king zone: knight
    { 5, -5 },  // king zone: bishop
    { 3, -1 },  // king zone: rook
    { 5, 26 },  // king zone: queen
    { 6, 0 },  // king danger
    { 51, 156 },  // pawn threat, mover
    { 58, 34 },  // pawn threat, waiter
    { 61, 128 },  // minor threat, mover
    { 46, 7 },  // minor threat, waiter
    { 49, 127 },  // hanging, mover
    { 33, 19 },  // hanging, waiter
    { 28, 8 },  // tempo
};
