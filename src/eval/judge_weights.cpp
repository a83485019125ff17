// SPDX-License-Identifier: GPL-3.0-or-later
// Written by build/tune_judge (tools/tune): the judging evaluation's
// weights, middlegame and endgame, in centipawns a count. Do not edit by
// hand; fit them again (docs/web.md, "The judging evaluation").
#include "eval/judge.h"

const int judge_weights[JT_COUNT][2] = {
    { 57, 123 },  // material pawn
    { 314, 352 },  // material knight
    { 346, 345 },  // material bishop
    { 428, 639 },  // material rook
    { 966, 1065 },  // material queen
    { 0, 0 },  // pawn a1
    { 0, 0 },  // pawn b1
    { 0, 0 },  // pawn c1
    { 0, 0 },  // pawn d1
    { -18, -11 },  // pawn a2
    { -13, -9 },  // pawn b2
    { -15, 9 },  // pawn c2
    { -36, 18 },  // pawn d2
    { -26, -20 },  // pawn a3
    { -26, -12 },  // pawn b3
    { -20, -5 },  // pawn c3
    { -39, -4 },  // pawn d3
    { -16, -19 },  // pawn a4
    { -21, -8 },  // pawn b4
    { 5, -22 },  // pawn c4
    { -2, -25 },  // pawn d4
    { 0, -15 },  // pawn a5
    { 8, -10 },  // pawn b5
    { 17, -11 },  // pawn c5
    { 22, -13 },  // pawn d5
    { 32, -24 },  // pawn a6
    { 24, 4 },  // pawn b6
    { 25, 17 },  // pawn c6
    { 69, 3 },  // pawn d6
    { 40, -16 },  // pawn a7
    { -40, 36 },  // pawn b7
    { 29, 71 },  // pawn c7
    { 2, 64 },  // pawn d7
    { 0, 0 },  // pawn a8
    { 0, 0 },  // pawn b8
    { 0, 0 },  // pawn c8
    { 0, 0 },  // pawn d8
    { -19, -110 },  // knight a1
    { -22, -24 },  // knight b1
    { -24, -4 },  // knight c1
    { -6, 13 },  // knight d1
    { -19, -4 },  // knight a2
    { -20, 7 },  // knight b2
    { -4, 1 },  // knight c2
    { 5, 0 },  // knight d2
    { -36, 2 },  // knight a3
    { 0, 8 },  // knight b3
    { 1, 8 },  // knight c3
    { 3, 19 },  // knight d3
    { -3, 0 },  // knight a4
    { 14, 12 },  // knight b4
    { 12, 21 },  // knight c4
    { 13, 22 },  // knight d4
    { 7, 20 },  // knight a5
    { 11, 19 },  // knight b5
    { 21, 31 },  // knight c5
    { 21, 45 },  // knight d5
    { 31, -7 },  // knight a6
    { 24, -9 },  // knight b6
    { 47, 8 },  // knight c6
    { 64, 11 },  // knight d6
    { -1, -9 },  // knight a7
    { -7, 18 },  // knight b7
    { 35, -8 },  // knight c7
    { 15, 22 },  // knight d7
    { -104, -67 },  // knight a8
    { -33, -23 },  // knight b8
    { -21, -7 },  // knight c8
    { -5, -16 },  // knight d8
    { 2, 1 },  // bishop a1
    { 12, -31 },  // bishop b1
    { -12, 3 },  // bishop c1
    { -11, -2 },  // bishop d1
    { 22, -22 },  // bishop a2
    { 25, -12 },  // bishop b2
    { 6, -6 },  // bishop c2
    { -1, -2 },  // bishop d2
    { 9, -14 },  // bishop a3
    { 9, 7 },  // bishop b3
    { 3, 29 },  // bishop c3
    { 5, 18 },  // bishop d3
    { 12, -8 },  // bishop a4
    { 8, 11 },  // bishop b4
    { 2, 20 },  // bishop c4
    { 20, 29 },  // bishop d4
    { -18, 0 },  // bishop a5
    { 8, 11 },  // bishop b5
    { 6, 15 },  // bishop c5
    { 18, 49 },  // bishop d5
    { 35, -22 },  // bishop a6
    { 50, -43 },  // bishop b6
    { 39, 28 },  // bishop c6
    { 24, 7 },  // bishop d6
    { -15, -21 },  // bishop a7
    { -16, 13 },  // bishop b7
    { 8, -14 },  // bishop c7
    { -35, 18 },  // bishop d7
    { -51, -45 },  // bishop a8
    { -17, -26 },  // bishop b8
    { -56, 0 },  // bishop c8
    { -86, 9 },  // bishop d8
    { -26, -18 },  // rook a1
    { -22, -14 },  // rook b1
    { -9, -18 },  // rook c1
    { 0, -24 },  // rook d1
    { -45, -15 },  // rook a2
    { -39, -11 },  // rook b2
    { -11, -18 },  // rook c2
    { -23, -11 },  // rook d2
    { -30, -3 },  // rook a3
    { -14, 4 },  // rook b3
    { -24, 8 },  // rook c3
    { -4, -21 },  // rook d3
    { -37, 11 },  // rook a4
    { 12, -9 },  // rook b4
    { -13, 3 },  // rook c4
    { -17, 5 },  // rook d4
    { -11, 9 },  // rook a5
    { -1, 16 },  // rook b5
    { 9, -1 },  // rook c5
    { 10, 5 },  // rook d5
    { 12, 8 },  // rook a6
    { 43, -2 },  // rook b6
    { 43, -8 },  // rook c6
    { 34, -4 },  // rook d6
    { 32, 13 },  // rook a7
    { -22, 31 },  // rook b7
    { 53, -5 },  // rook c7
    { 36, 19 },  // rook d7
    { 22, 14 },  // rook a8
    { 3, 22 },  // rook b8
    { -37, 25 },  // rook c8
    { 77, -9 },  // rook d8
    { -42, -34 },  // queen a1
    { -15, -19 },  // queen b1
    { -12, -43 },  // queen c1
    { 2, -27 },  // queen d1
    { -12, -43 },  // queen a2
    { 8, -70 },  // queen b2
    { 5, -44 },  // queen c2
    { 13, -37 },  // queen d2
    { -5, -22 },  // queen a3
    { -3, 17 },  // queen b3
    { -1, 14 },  // queen c3
    { -15, 33 },  // queen d3
    { -2, -2 },  // queen a4
    { 7, -10 },  // queen b4
    { -10, 19 },  // queen c4
    { -13, 66 },  // queen d4
    { 10, -4 },  // queen a5
    { -9, 37 },  // queen b5
    { 4, 33 },  // queen c5
    { 1, 53 },  // queen d5
    { -15, 48 },  // queen a6
    { 49, 1 },  // queen b6
    { -7, 48 },  // queen c6
    { 45, 24 },  // queen d6
    { -2, -23 },  // queen a7
    { -24, 34 },  // queen b7
    { 15, 35 },  // queen c7
    { 2, 32 },  // queen d7
    { -20, -108 },  // queen a8
    { 15, -34 },  // queen b8
    { 9, 6 },  // queen c8
    { 24, 22 },  // queen d8
    { 15, -47 },  // king a1
    { 32, -31 },  // king b1
    { 1, -18 },  // king c1
    { 2, -40 },  // king d1
    { 34, -36 },  // king a2
    { 32, -7 },  // king b2
    { -15, 0 },  // king c2
    { -19, -4 },  // king d2
    { 9, -30 },  // king a3
    { 31, -10 },  // king b3
    { 3, 1 },  // king c3
    { -4, 4 },  // king d3
    { 23, -30 },  // king a4
    { 3, 0 },  // king b4
    { -52, 27 },  // king c4
    { -7, 13 },  // king d4
    { 6, -22 },  // king a5
    { 55, 12 },  // king b5
    { -31, 22 },  // king c5
    { -66, 24 },  // king d5
    { 30, -35 },  // king a6
    { 9, 45 },  // king b6
    { 2, 35 },  // king c6
    { -10, 31 },  // king d6
    { 2, -27 },  // king a7
    { 18, 50 },  // king b7
    { -8, 61 },  // king c7
    { -16, 51 },  // king d7
    { -29, -80 },  // king a8
    { -16, 17 },  // king b8
    { -45, 12 },  // king c8
    { 9, 13 },  // king d8
    { -43, -19 },  // mobility knight 0
    { -16, -41 },  // mobility knight 1
    { -6, -18 },  // mobility knight 2
    { -2, 9 },  // mobility knight 3
    { 4, 9 },  // mobility knight 4
    { 9, 22 },  // mobility knight 5
    { 16, 16 },  // mobility knight 6
    { 23, 16 },  // mobility knight 7
    { 15, 6 },  // mobility knight 8
    { -30, -36 },  // mobility bishop 0
    { -17, -11 },  // mobility bishop 1
    { -8, 7 },  // mobility bishop 2
    { -3, 10 },  // mobility bishop 3
    { 3, 17 },  // mobility bishop 4
    { 4, 20 },  // mobility bishop 5
    { 11, 16 },  // mobility bishop 6
    { 11, 14 },  // mobility bishop 7
    { 17, 9 },  // mobility bishop 8
    { 20, 11 },  // mobility bishop 9
    { 23, -19 },  // mobility bishop 10
    { 12, -12 },  // mobility bishop 11
    { 6, -24 },  // mobility bishop 12
    { -50, -2 },  // mobility bishop 13
    { -38, -22 },  // mobility rook 0
    { -24, -22 },  // mobility rook 1
    { -15, -19 },  // mobility rook 2
    { -9, -12 },  // mobility rook 3
    { -9, 5 },  // mobility rook 4
    { -3, 6 },  // mobility rook 5
    { -4, 10 },  // mobility rook 6
    { -1, 1 },  // mobility rook 7
    { 5, 11 },  // mobility rook 8
    { 8, 13 },  // mobility rook 9
    { 13, 8 },  // mobility rook 10
    { 7, 17 },  // mobility rook 11
    { 12, 13 },  // mobility rook 12
    { 9, 9 },  // mobility rook 13
    { 50, -19 },  // mobility rook 14
    { -16, -12 },  // mobility queen 0
    { -17, 9 },  // mobility queen 1
    { -16, -17 },  // mobility queen 2
    { -9, -53 },  // mobility queen 3
    { -4, -74 },  // mobility queen 4
    { -7, -6 },  // mobility queen 5
    { -8, 6 },  // mobility queen 6
    { -4, 2 },  // mobility queen 7
    { -3, 0 },  // mobility queen 8
    { -2, 18 },  // mobility queen 9
    { 1, 19 },  // mobility queen 10
    { 1, 21 },  // mobility queen 11
    { -3, 36 },  // mobility queen 12
    { -2, 48 },  // mobility queen 13
    { -3, 22 },  // mobility queen 14
    { 1, 31 },  // mobility queen 15
    { -3, 41 },  // mobility queen 16
    { -7, 55 },  // mobility queen 17
    { 5, 32 },  // mobility queen 18
    { 18, 16 },  // mobility queen 19
    { 31, -1 },  // mobility queen 20
    { 30, -22 },  // mobility queen 21
    { 15, -26 },  // mobility queen 22
    { 5, -80 },  // mobility queen 23
    { 3, -8 },  // mobility queen 24
    { 2, -24 },  // mobility queen 25
    { -2, -10 },  // mobility queen 26
    { -6, -22 },  // mobility queen 27
    { 0, 0 },  // passed pawn, rank 1
    { 20, 9 },  // passed pawn, rank 2
    { -17, 4 },  // passed pawn, rank 3
    { -19, 17 },  // passed pawn, rank 4
    { -27, 51 },  // passed pawn, rank 5
    { -36, 117 },  // passed pawn, rank 6
    { 30, 156 },  // passed pawn, rank 7
    { 0, 0 },  // passed pawn, rank 8
    { 4, -7 },  // passed: own king to stop
    { -3, 10 },  // passed: enemy king to stop
    { -8, -7 },  // passed: blocked
    { -5, 13 },  // passed: free
    { -18, -7 },  // doubled
    { -10, -13 },  // isolated
    { 6, 7 },  // phalanx
    { 15, 10 },  // supported
    { 25, 91 },  // bishop pair
    { 39, -2 },  // rook open file
    { 12, 20 },  // rook half-open file
    { 12, -7 },  // king shield
    { -20, -13 },  // king open files
    { 4, -6 },  // king zone: knight
    { 7, -5 },  // king zone: bishop
    { 2, 1 },  // king zone: rook
    { 7, 14 },  // king zone: queen
    { 5, 0 },  // king danger
    { 67, 105 },  // pawn threat, mover
    { 58, 27 },  // pawn threat, waiter
    { 71, 128 },  // minor threat, mover
    { 48, 25 },  // minor threat, waiter
    { 160, 83 },  // rook threat, mover
    { 78, -11 },  // rook threat, waiter
    { 44, 96 },  // hanging, mover
    { 24, 16 },  // hanging, waiter
    { 28, 7 },  // tempo
    { 35, 5 },  // outpost: knight
    { 17, 29 },  // outpost: bishop
    { 90, -5 },  // safe check: knight
    { -6, 24 },  // safe check: bishop
    { 57, -1 },  // safe check: rook
    { 24, 12 },  // safe check: queen
    { 5, 204 },  // unstoppable passed pawn
    { 5, 9 },  // passed: supported
    { 7, 11 },  // passed: rook behind
    { 6, 13 },  // knights x pawns
    { 10, -8 },  // rooks x pawns
};
