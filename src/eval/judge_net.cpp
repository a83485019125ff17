// SPDX-License-Identifier: GPL-3.0-or-later
// The review's network.
#include "eval/judge_net.h"

#include <string.h>

#include "board/bitboard.h"

// How the side to move sees a square, sq ^ ViewOf(pos): its first rank at
// the bottom (56 for black), and files mirrored (7) when its king stands on
// files e-h.
static int ViewOf(const Position& pos) {
    int flip = pos.side == WHITE ? 0 : 56;
    return pos.king_square[pos.side] % 8 >= 4 ? flip ^ 7 : flip;
}

// The first input of a piece type, the side to move's pieces first.
static int FirstInput(const Position& pos, int color, int type) {
    return ((color == pos.side ? 0 : 1) * 6 + type) * 64;
}

int JudgeNetInputs(const Position& pos, uint16_t* inputs) {
    int view = ViewOf(pos);
    int count = 0;
    Bitboard occupied = Occupied(pos);
    while (occupied && count < JUDGE_NET_MAX_ACTIVE) {
        int sq = FirstOne(occupied);
        occupied &= occupied - 1;
        int piece = pos.board[sq];
        inputs[count++] = (uint16_t)(FirstInput(pos, piece & 1, piece >> 1) + (sq ^ view));
    }
    return count;
}

// Four units' sums in one 64-bit word, added and taken off lane by lane,
// each lane modulo 2^16 as a 16-bit add would: a program without vector
// instructions (the WebAssembly one) does four units a step.
const uint64_t LANE_TOPS = 0x8000800080008000ULL;
const int WORDS = JUDGE_NET_HIDDEN / 4;

static inline uint64_t AddLanes(uint64_t a, uint64_t b) {
    return ((a & ~LANE_TOPS) + (b & ~LANE_TOPS)) ^ ((a ^ b) & LANE_TOPS);
}

static inline uint64_t SubtractLanes(uint64_t a, uint64_t b) {
    return ((a | LANE_TOPS) - (b & ~LANE_TOPS)) ^ ((a ^ ~b) & LANE_TOPS);
}

// Each lane held to 0..JUDGE_NET_ONE: negative lanes to 0, lanes above
// 255 (a bit set among bits 8-14) to 255.
static inline uint64_t ClipLanes(uint64_t h) {
    const uint64_t LANE_ONES = 0x0001000100010001ULL;
    uint64_t negative = ((h & LANE_TOPS) >> 15) * 0xFFFF;
    h &= ~negative;
    uint64_t above = ((((h & (0x7F00 * LANE_ONES)) + 0x7FFF * LANE_ONES) & LANE_TOPS) >> 15) * 0xFFFF;
    return (h & ~above) | (above & (0x00FF * LANE_ONES));
}

// The output for the hidden units' sums, in centipawns.
static int OutputOf(const JudgeNetWeights& net, const uint64_t* hidden) {
    uint64_t clipped_words[WORDS];
    for (int w = 0; w < WORDS; w++)
        clipped_words[w] = ClipLanes(hidden[w]);
    int16_t clipped[JUDGE_NET_HIDDEN];
    memcpy(clipped, clipped_words, sizeof clipped);
    int32_t sum = net.output_bias;
    for (int j = 0; j < JUDGE_NET_HIDDEN; j++)
        sum += clipped[j] * net.output[j];
    // 100 centipawns for an output of 1.0.
    return (int)((int64_t)sum * 100 / (JUDGE_NET_ONE * JUDGE_NET_OUT_ONE));
}

int JudgeNetOutput(const JudgeNetWeights& net, const uint16_t* inputs, int count) {
    int16_t hidden[JUDGE_NET_HIDDEN];
    for (int j = 0; j < JUDGE_NET_HIDDEN; j++)
        hidden[j] = net.bias[j];
    for (int i = 0; i < count; i++) {
        const int16_t* row = net.input[inputs[i]];
        for (int j = 0; j < JUDGE_NET_HIDDEN; j++)
            hidden[j] = (int16_t)(hidden[j] + row[j]);
    }
    uint64_t words[WORDS];
    memcpy(words, hidden, sizeof words);
    return OutputOf(net, words);
}

// The hidden units' sums last computed for each side to move, unmirrored
// and mirrored, and the pieces they were computed for. The positions a
// search scores one after another differ in a few pieces, so a position's
// sums are those of the last one seen the same way, with the rows of the
// pieces gone taken off and those of the pieces come added: the same
// whole numbers as from scratch, for a few rows rather than one a piece.
struct KeptSums {
    bool ready;
    Bitboard pieces[2][6];
    uint64_t hidden[WORDS];
};
static KeptSums kept_sums[2][2];

int JudgeNetScore(const Position& pos) {
    int view = ViewOf(pos);
    KeptSums& kept = kept_sums[pos.side][(view & 7) != 0];
    if (!kept.ready) {
        // Sums for an empty board.
        memcpy(kept.hidden, judge_net.bias, sizeof kept.hidden);
        kept.ready = true;
    }
    for (int color = WHITE; color <= BLACK; color++) {
        for (int type = PAWN; type <= KING; type++) {
            Bitboard now = PiecesOf(pos, color, type), was = kept.pieces[color][type];
            if (now == was)
                continue;
            const int16_t(*rows)[JUDGE_NET_HIDDEN] = judge_net.input + FirstInput(pos, color, type);
            uint64_t row[WORDS];
            for (Bitboard gone = was & ~now; gone; gone &= gone - 1) {
                memcpy(row, rows[FirstOne(gone) ^ view], sizeof row);
                for (int w = 0; w < WORDS; w++)
                    kept.hidden[w] = SubtractLanes(kept.hidden[w], row[w]);
            }
            for (Bitboard come = now & ~was; come; come &= come - 1) {
                memcpy(row, rows[FirstOne(come) ^ view], sizeof row);
                for (int w = 0; w < WORDS; w++)
                    kept.hidden[w] = AddLanes(kept.hidden[w], row[w]);
            }
            kept.pieces[color][type] = now;
        }
    }
    return OutputOf(judge_net, kept.hidden);
}
