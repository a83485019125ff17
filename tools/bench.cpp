// SPDX-License-Identifier: GPL-3.0-or-later
// bench [DEPTH]: searches a fixed list of positions, each from an empty
// table, to a fixed depth. The total node count is the search's signature:
// it changes only with a change that is meant to alter the search.
#include <stdio.h>
#include <stdlib.h>

#include "board/bitboard.h"
#include "board/fen.h"
#include "search/tt.h"
#include "uci/driver.h"
#include "uci/control.h"
#include "uci/platform.h"

static const char* const BENCH_FENS[] = {
    // Openings and middlegames
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
    "2rq1rk1/pb1nbppp/1p2pn2/2ppN3/3P4/1P1BPQ2/PBPN1PPP/R4RK1 b - - 0 12",
    // Promotions and en passant
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/P5k1/8/8/8/8/5Kp1/8 w - - 0 1",
    // Endgames
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "8/8/4k3/8/2P5/8/4K3/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    // Mate in three
    "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
};

static const int BENCH_DEPTH = 9;

int main(int argc, char** argv) {
    int depth = argc > 1 ? atoi(argv[1]) : BENCH_DEPTH;
    if (depth < 1)
        depth = 1;
    InitTables();
    HashResize(HASH_DEFAULT_MB);
    // No peer: the input is not looked at and the driver writes nothing.
    input_polling = 0;
    uci_output = 0;

    static Position pos;
    int64_t total = 0;
    int64_t start = ClockMs();
    int count = (int)(sizeof BENCH_FENS / sizeof BENCH_FENS[0]);
    for (int i = 0; i < count; i++) {
        LoadFen(pos, BENCH_FENS[i]);
        HashClear();
        time_limited = 0;
        pondering = 0;
        node_limit = 0;
        move_time = -1;
        depth_limit = depth;
        RunIterations(pos);
        printf("Position %2d: %lld nodes\n", i + 1, (long long)node_count);
        total += node_count;
    }
    int64_t elapsed = ClockMs() - start;
    printf("\nNodes searched: %lld\n", (long long)total);
    printf("Nodes/second: %lld\n", (long long)(elapsed > 0 ? total * 1000 / elapsed : 0));
    return 0;
}
