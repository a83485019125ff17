// SPDX-License-Identifier: GPL-3.0-or-later
// Trains the review's network (src/eval/judge_net.h) on top of the judging
// evaluation: the network's output, 100 centipawns for 1.0, is added to
// the judging evaluation's score, and the sum's expected result on the
// curve 1 / (1 + exp(-K * cp)) is brought nearest (least squares) to that of
// Stockfish's score of the same position. Adam takes the steps, on batches
// of BATCH positions; the rate falls linearly to a tenth over the epochs.
//
//     build/train_judge_net [--epochs 10] [--rate 0.001] [--seed 1]
//                           [--write src/eval/judge_net_weights.cpp]
//                           HELD_OUT_FILE [MORE_FILES...]
//
// Every tenth position of the first file is held out; the error on them is
// printed after each epoch, with the weights in whole numbers as the engine
// uses them, and the epoch with the least is the one written. The files are
// made by tools/tune/make_data.py (lines "FEN;score", the score in
// centipawns from the side to move's point of view).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "eval/judge.h"
#include "eval/judge_net.h"
#include "scored_positions.h"

static const int BATCH = 256;
static const int H = JUDGE_NET_HIDDEN;

struct Sample {
    uint16_t input[JUDGE_NET_MAX_ACTIVE];
    uint8_t count;
    float judged;  // the judging evaluation's score, side to move's view
    float target;  // Stockfish's expected result for the side to move
};

// The network in floating point, as trained.
struct Net {
    std::vector<float> input, bias, output;
    float output_bias = 0;
    Net() : input(JUDGE_NET_INPUTS * H), bias(H), output(H) {}
};

// Every tenth position of the file is held out when hold_out is set.
static bool ReadFile(const char* path, bool hold_out, std::vector<Sample>& train,
                     std::vector<Sample>& test) {
    long n = 0;
    return ReadScoredPositions(path, [&](const Position& pos, double score) {
        Sample s;
        s.count = (uint8_t)JudgeNetInputs(pos, s.input);
        s.judged = (float)JudgeEval(pos);
        s.target = (float)Sigmoid(score);
        (hold_out && n % 10 == 9 ? test : train).push_back(s);
        n++;
    });
}

// The hidden units before clipping, and the output in pawns.
static float Forward(const Net& net, const Sample& s, float* hidden) {
    for (int j = 0; j < H; j++)
        hidden[j] = net.bias[j];
    for (int i = 0; i < s.count; i++) {
        const float* row = &net.input[s.input[i] * H];
        for (int j = 0; j < H; j++)
            hidden[j] += row[j];
    }
    float out = net.output_bias;
    for (int j = 0; j < H; j++)
        out += net.output[j] * std::min(1.0f, std::max(0.0f, hidden[j]));
    return out;
}

static int16_t Whole(double x) {
    return (int16_t)std::max(-32767.0, std::min(32767.0, floor(x + 0.5)));
}

static void Quantize(const Net& net, JudgeNetWeights& q) {
    for (int i = 0; i < JUDGE_NET_INPUTS * H; i++)
        q.input[i / H][i % H] = Whole(net.input[i] * JUDGE_NET_ONE);
    for (int j = 0; j < H; j++) {
        q.bias[j] = Whole(net.bias[j] * JUDGE_NET_ONE);
        q.output[j] = Whole(net.output[j] * JUDGE_NET_OUT_ONE);
    }
    q.output_bias = (int32_t)floor(net.output_bias * JUDGE_NET_ONE * JUDGE_NET_OUT_ONE + 0.5);
}

// The engine adds a unit's rows in 16 bits: the largest sum any position
// could give (the bias and the 32 largest rows of the unit) must fit.
static int LargestSum(const JudgeNetWeights& q) {
    int largest = 0;
    for (int j = 0; j < H; j++) {
        std::vector<int> sizes;
        for (int i = 0; i < JUDGE_NET_INPUTS; i++)
            sizes.push_back(abs(q.input[i][j]));
        std::sort(sizes.rbegin(), sizes.rend());
        int sum = abs(q.bias[j]);
        for (int i = 0; i < JUDGE_NET_MAX_ACTIVE; i++)
            sum += sizes[i];
        largest = std::max(largest, sum);
    }
    return largest;
}

static double Error(const std::vector<Sample>& v, const JudgeNetWeights* q) {
    double sum = 0;
    for (const Sample& s : v) {
        double cp = s.judged + (q ? JudgeNetOutput(*q, s.input, s.count) : 0);
        double d = Sigmoid(cp) - s.target;
        sum += d * d;
    }
    return sum / v.size();
}

static void Write(const JudgeNetWeights& q, const char* path, const std::string& how) {
    FILE* f = fopen(path, "w");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(1);
    }
    fprintf(f, "// SPDX-License-Identifier: GPL-3.0-or-later\n");
    fprintf(f, "// Written by build/train_judge_net (tools/tune): the review's network,\n");
    fprintf(f, "// %s.\n", how.c_str());
    fprintf(f, "// Do not edit by hand; train it again (docs/web.md, \"The review's network\").\n");
    fprintf(f, "#include \"eval/judge_net.h\"\n\n");
    fprintf(f, "const JudgeNetWeights judge_net = {\n    {\n");
    for (int i = 0; i < JUDGE_NET_INPUTS; i++) {
        fprintf(f, "        {");
        for (int j = 0; j < H; j++)
            fprintf(f, "%s%d", j ? "," : "", q.input[i][j]);
        fprintf(f, "},\n");
    }
    fprintf(f, "    },\n    {");
    for (int j = 0; j < H; j++)
        fprintf(f, "%s%d", j ? "," : "", q.bias[j]);
    fprintf(f, "},\n    {");
    for (int j = 0; j < H; j++)
        fprintf(f, "%s%d", j ? "," : "", q.output[j]);
    fprintf(f, "},\n    %d,\n};\n", q.output_bias);
    fclose(f);
}

struct Adam {
    std::vector<float> m, v;
    explicit Adam(size_t n) : m(n), v(n) {}
    void Step(float& w, size_t i, double g, double rate, double c1, double c2) {
        m[i] = (float)(0.9 * m[i] + 0.1 * g);
        v[i] = (float)(0.999 * v[i] + 0.001 * g * g);
        w -= (float)(rate * (m[i] / c1) / (sqrt(v[i] / c2) + 1e-8));
    }
};

int main(int argc, char** argv) {
    int epochs = 10;
    double rate = 0.001;
    unsigned seed = 1;
    const char* write = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--epochs") && i + 1 < argc)
            epochs = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--rate") && i + 1 < argc)
            rate = atof(argv[++i]);
        else if (!strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = (unsigned)atoi(argv[++i]);
        else if (!strcmp(argv[i], "--write") && i + 1 < argc)
            write = argv[++i];
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) {
        fprintf(stderr, "usage: train_judge_net [--epochs N] [--rate R] [--seed S] "
                        "[--write FILE] HELD_OUT_FILE [MORE_FILES...]\n");
        return 2;
    }
    InitTables();
    ReserveJudgeScores();
    std::vector<Sample> train, test;
    for (size_t k = 0; k < files.size(); k++)
        if (!ReadFile(files[k], k == 0, train, test))
            return 1;
    printf("%zu positions to train on, %zu held out\n", train.size(), test.size());
    printf("the judging evaluation alone: held-out error %.6f\n", Error(test, nullptr));
    fflush(stdout);

    std::mt19937 rng(seed);
    std::normal_distribution<float> small(0, 0.01f);
    Net net;
    for (float& w : net.input)
        w = small(rng);
    for (float& w : net.output)
        w = small(rng);
    Adam adam_input(net.input.size()), adam_bias(H), adam_output(H), adam_output_bias(1);

    std::vector<float> grad_input(net.input.size()), grad_bias(H), grad_output(H);
    std::vector<char> used(JUDGE_NET_INPUTS);
    std::vector<size_t> order(train.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    static JudgeNetWeights q, best;
    double best_error = 1;
    int best_epoch = -1;
    long step = 0;
    float hidden[H];
    for (int epoch = 0; epoch < epochs; epoch++) {
        double epoch_rate = rate * (1 - 0.9 * epoch / std::max(1, epochs - 1));
        std::shuffle(order.begin(), order.end(), rng);
        double train_sum = 0;
        for (size_t start = 0; start + BATCH <= order.size(); start += BATCH) {
            std::fill(grad_bias.begin(), grad_bias.end(), 0.0f);
            std::fill(grad_output.begin(), grad_output.end(), 0.0f);
            double grad_output_bias = 0;
            for (size_t b = 0; b < BATCH; b++) {
                const Sample& s = train[order[start + b]];
                double p = Sigmoid(s.judged + 100 * Forward(net, s, hidden));
                double d = p - s.target;
                train_sum += d * d;
                // d(error)/d(output), the output counting 100 centipawns.
                double g = 2 * d * p * (1 - p) * K * 100 / BATCH;
                grad_output_bias += g;
                for (int j = 0; j < H; j++) {
                    float a = std::min(1.0f, std::max(0.0f, hidden[j]));
                    grad_output[j] += (float)(g * a);
                    if (hidden[j] <= 0 || hidden[j] >= 1)
                        continue;
                    float gh = (float)(g * net.output[j]);
                    grad_bias[j] += gh;
                    for (int i = 0; i < s.count; i++)
                        grad_input[s.input[i] * H + j] += gh;
                }
                for (int i = 0; i < s.count; i++)
                    used[s.input[i]] = 1;
            }
            step++;
            double c1 = 1 - pow(0.9, step), c2 = 1 - pow(0.999, step);
            for (int f = 0; f < JUDGE_NET_INPUTS; f++) {
                if (!used[f])
                    continue;
                used[f] = 0;
                for (int j = 0; j < H; j++) {
                    size_t i = (size_t)f * H + j;
                    adam_input.Step(net.input[i], i, grad_input[i], epoch_rate, c1, c2);
                    grad_input[i] = 0;
                }
            }
            for (int j = 0; j < H; j++) {
                adam_bias.Step(net.bias[j], j, grad_bias[j], epoch_rate, c1, c2);
                adam_output.Step(net.output[j], j, grad_output[j], epoch_rate, c1, c2);
            }
            adam_output_bias.Step(net.output_bias, 0, grad_output_bias, epoch_rate, c1, c2);
        }
        Quantize(net, q);
        double held_out = Error(test, &q);
        printf("epoch %d: training error %.6f, held-out error %.6f\n", epoch + 1,
               train_sum / (order.size() / BATCH * BATCH), held_out);
        fflush(stdout);
        if (held_out < best_error) {
            best_error = held_out;
            best_epoch = epoch + 1;
            best = q;
        }
    }
    printf("kept epoch %d: held-out error %.6f\n", best_epoch, best_error);
    int largest = LargestSum(best);
    printf("largest sum of a unit %d (at most 32767)\n", largest);
    if (largest > 32767) {
        fprintf(stderr, "a unit's sum could overflow 16 bits; nothing written\n");
        return 1;
    }
    if (write) {
        char how[256];
        snprintf(how, sizeof how,
                 "%zu positions, %d epochs from a rate of %g, seed %u; held-out error %.6f "
                 "(the judging evaluation alone %.6f)",
                 train.size(), best_epoch, rate, seed, best_error, Error(test, nullptr));
        Write(best, write, how);
        printf("wrote %s\n", write);
    }
    return 0;
}
