// SPDX-License-Identifier: GPL-3.0-or-later
// Fits the judging evaluation's weights (src/eval/judge_weights.cpp) to
// Stockfish's scores of quiet positions, by Texel's method: the weights
// that bring the expected result of the evaluation, 1 / (1 + exp(-K * eval)),
// nearest (least squares) to that of Stockfish's score on the same curve.
// The evaluation is linear in its weights, so the gradient is exact; Adam
// takes the steps. Every tenth position is held out and its error printed.
//
//     build/tune_judge build/tune/data.txt [--iterations 4000] [--ridge 1e-9]
//                      [--drop FIRST COUNT] [--far WEIGHT LOW HIGH] [--test FILE]
//                      [--write src/eval/judge_weights.cpp]
//
// --drop leaves COUNT terms from FIRST (JudgeTerm numbers) out of the fit,
// to see what they are worth: the held-out error with and without them.
// --far counts the positions Stockfish scores LOW to HIGH centipawns for
// either side WEIGHT times in the fit (the errors printed count each once).
// --test prints the error on every position of another file too, at the
// start and with the weights found: the same positions scored otherwise
// (tools/tune/relabel.py) compare fits on different scores.
//
// The data is made by tools/tune/make_data.py (lines "FEN;score", the score
// in centipawns from the side to move's point of view).
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "eval/eval.h"
#include "eval/judge.h"
#include "scored_positions.h"

struct Sample {
    int first, end;       // its terms in the shared lists
    double mg_share;      // phase / max
    double eg_share;      // (max - phase) / max x scale
    double target;        // Stockfish's expected result for white
    double static_eval;   // the default evaluation, white's point of view
    double weight;        // how many times it counts in the fit
    bool far;             // scored within --far's range
};

static std::vector<int> terms;
static std::vector<int> counts;

static std::string TermName(int t) {
    static const char* pieces[6] = { "pawn", "knight", "bishop", "rook", "queen", "king" };
    static const char* named[] = { "passed: own king to stop", "passed: enemy king to stop",
                                   "passed: blocked", "passed: free", "doubled", "isolated", "phalanx",
                                   "supported", "bishop pair", "rook open file",
                                   "rook half-open file", "king shield", "king open files" };
    static const char* late[] = { "king danger", "pawn threat, mover", "pawn threat, waiter",
                                  "minor threat, mover", "minor threat, waiter",
                                  "rook threat, mover", "rook threat, waiter", "hanging, mover",
                                  "hanging, waiter", "tempo",
                                  "outpost: knight", "outpost: bishop", "safe check: knight",
                                  "safe check: bishop", "safe check: rook", "safe check: queen",
                                  "unstoppable passed pawn", "passed: supported",
                                  "passed: rook behind", "knights x pawns", "rooks x pawns" };
    char buf[64];
    if (t < JT_PSQ)
        return std::string("material ") + pieces[t - JT_MATERIAL];
    if (t < JT_MOBILITY) {
        int p = (t - JT_PSQ) / 32, s = (t - JT_PSQ) % 32;
        snprintf(buf, sizeof buf, "%s %c%d", pieces[p], 'a' + s % 4, s / 4 + 1);
        return buf;
    }
    if (t < JT_PASSED) {
        int type = KNIGHT;
        while (type < QUEEN && t - JT_MOBILITY >= judge_mobility_first[type + 1])
            type++;
        snprintf(buf, sizeof buf, "mobility %s %d", pieces[type],
                 t - JT_MOBILITY - judge_mobility_first[type]);
        return buf;
    }
    if (t < JT_PASSED_OWN_KING) {
        snprintf(buf, sizeof buf, "passed pawn, rank %d", t - JT_PASSED + 1);
        return buf;
    }
    if (t < JT_KING_ZONE)
        return named[t - JT_PASSED_OWN_KING];
    if (t < JT_KING_DANGER)
        return std::string("king zone: ") + pieces[t - JT_KING_ZONE + 1];
    return late[t - JT_KING_DANGER];
}

static void WriteWeights(const char* path, const std::vector<double>& w) {
    FILE* f = fopen(path, "w");
    if (!f) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(1);
    }
    fprintf(f, "// SPDX-License-Identifier: GPL-3.0-or-later\n"
               "// Written by build/tune_judge (tools/tune): the judging evaluation's\n"
               "// weights, middlegame and endgame, in centipawns a count. Do not edit by\n"
               "// hand; fit them again (docs/web.md, \"The judging evaluation\").\n"
               "#include \"eval/judge.h\"\n\n"
               "const int judge_weights[JT_COUNT][2] = {\n");
    for (int t = 0; t < JT_COUNT; t++)
        fprintf(f, "    { %d, %d },  // %s\n", (int)lround(w[2 * t]), (int)lround(w[2 * t + 1]),
                TermName(t).c_str());
    fprintf(f, "};\n");
    fclose(f);
}

static double Eval(const Sample& s, const std::vector<double>& w) {
    double mg = 0, eg = 0;
    for (int i = s.first; i < s.end; i++) {
        mg += w[2 * terms[i]] * counts[i];
        eg += w[2 * terms[i] + 1] * counts[i];
    }
    return mg * s.mg_share + eg * s.eg_share;
}

// Mean squared error of the samples with held == (index % 10 == 0), or of
// all of them when every_one; of those within --far's range alone when
// far_only.
static double Error(const std::vector<Sample>& samples, const std::vector<double>& w, bool held,
                    bool default_eval = false, bool every_one = false, bool far_only = false) {
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        if (!every_one && (i % 10 == 0) != held)
            continue;
        if (far_only && !samples[i].far)
            continue;
        double e = default_eval ? samples[i].static_eval : Eval(samples[i], w);
        double d = Sigmoid(e) - samples[i].target;
        sum += d * d;
        n++;
    }
    return n ? sum / n : 0;
}

// The weighting of far-apart positions (--far).
struct Far {
    double weight = 1, low = 0, high = 0;
};

// Reads make_data.py's lines from path into samples, their terms appended
// to the shared lists; false when the file cannot be read.
static bool Load(const char* path, const std::vector<bool>& dropped, const Far& far,
                 std::vector<Sample>& samples) {
    return ReadScoredPositions(path, [&](const Position& pos, double score) {
        double apart = fabs(score);
        if (pos.side == BLACK)
            score = -score;
        JudgeTrace trace;
        JudgeTraceOf(pos, trace);
        Sample s;
        s.first = (int)terms.size();
        for (int t = 0; t < JT_COUNT; t++)
            if (trace.count[t] && !dropped[t]) {
                terms.push_back(t);
                counts.push_back(trace.count[t]);
            }
        s.end = (int)terms.size();
        s.mg_share = (double)trace.phase / JUDGE_PHASE_MAX;
        s.eg_share = (double)(JUDGE_PHASE_MAX - trace.phase) / JUDGE_PHASE_MAX * trace.scale
                     / JUDGE_SCALE_ONE;
        s.target = Sigmoid(score);
        int st = StaticEval(pos);
        s.static_eval = pos.side == WHITE ? st : -st;
        s.far = far.high > 0 && apart >= far.low && apart <= far.high;
        s.weight = s.far ? far.weight : 1;
        samples.push_back(s);
    });
}

int main(int argc, char** argv) {
    const char* data = nullptr;
    const char* out = nullptr;
    const char* test = nullptr;
    Far far;
    int iterations = 4000;
    double rate = 2.0;
    // A small pull toward zero of every weight but material's, so that
    // terms few positions have (a king on the eighth rank) stay small.
    double ridge = 0;
    // Terms left out of the fit (--drop first count), their weights 0.
    std::vector<bool> dropped(JT_COUNT);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--iterations") == 0 && i + 1 < argc)
            iterations = atoi(argv[++i]);
        else if (strcmp(argv[i], "--write") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (strcmp(argv[i], "--ridge") == 0 && i + 1 < argc)
            ridge = atof(argv[++i]);
        else if (strcmp(argv[i], "--drop") == 0 && i + 2 < argc) {
            int first = atoi(argv[++i]), n = atoi(argv[++i]);
            for (int t = first; t < first + n; t++)
                dropped[t] = true;
        } else if (strcmp(argv[i], "--far") == 0 && i + 3 < argc) {
            far.weight = atof(argv[++i]);
            far.low = atof(argv[++i]);
            far.high = atof(argv[++i]);
        } else if (strcmp(argv[i], "--test") == 0 && i + 1 < argc)
            test = argv[++i];
        else if (strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            rate = atof(argv[++i]);
        else
            data = argv[i];
    }
    InitTables();
    std::vector<double> w(2 * JT_COUNT);
    for (int t = 0; t < JT_COUNT; t++) {
        w[2 * t] = judge_weights[t][0];
        w[2 * t + 1] = judge_weights[t][1];
    }
    if (!data) {
        if (out)
            WriteWeights(out, w);
        return 0;
    }
    std::vector<Sample> samples, tests;
    if (!Load(data, dropped, far, samples))
        return 1;
    if (test && !Load(test, dropped, Far(), tests))
        return 1;
    printf("%zu positions; error of the default evaluation %.6f (held out %.6f)\n",
           samples.size(), Error(samples, w, false, true), Error(samples, w, true, true));
    printf("start: error %.6f (held out %.6f)\n", Error(samples, w, false), Error(samples, w, true));
    if (far.high > 0)
        printf("held out within --far's range: start %.6f\n",
               Error(samples, w, true, false, false, true));
    if (test)
        printf("%zu test positions; start: error %.6f, the default evaluation's %.6f\n",
               tests.size(), Error(tests, w, false, false, true),
               Error(tests, w, false, true, true));

    // Adam over the full batch of the positions not held out.
    std::vector<double> m(w.size()), v(w.size()), grad(w.size());
    const double b1 = 0.9, b2 = 0.999;
    for (int it = 1; it <= iterations; it++) {
        std::fill(grad.begin(), grad.end(), 0.0);
        double n = 0;
        for (size_t i = 0; i < samples.size(); i++) {
            if (i % 10 == 0)
                continue;
            const Sample& s = samples[i];
            double p = Sigmoid(Eval(s, w));
            double g = 2 * (p - s.target) * p * (1 - p) * K * s.weight;
            for (int j = s.first; j < s.end; j++) {
                grad[2 * terms[j]] += g * counts[j] * s.mg_share;
                grad[2 * terms[j] + 1] += g * counts[j] * s.eg_share;
            }
            n += s.weight;
        }
        for (size_t k = 0; k < w.size(); k++) {
            double gk = grad[k] / n + (k >= 2 * JT_PSQ ? 2 * ridge * w[k] : 0);
            m[k] = b1 * m[k] + (1 - b1) * gk;
            v[k] = b2 * v[k] + (1 - b2) * gk * gk;
            double mh = m[k] / (1 - pow(b1, it)), vh = v[k] / (1 - pow(b2, it));
            w[k] -= rate * mh / (sqrt(vh) + 1e-12);
        }
        if (it % 500 == 0 || it == iterations)
            printf("iteration %d: error %.6f (held out %.6f)\n", it, Error(samples, w, false),
                   Error(samples, w, true));
    }
    // The error with the weights rounded as they are written.
    for (double& x : w)
        x = (double)lround(x);
    printf("rounded: error %.6f (held out %.6f)\n", Error(samples, w, false), Error(samples, w, true));
    if (far.high > 0)
        printf("held out within --far's range: error %.6f\n",
               Error(samples, w, true, false, false, true));
    if (test)
        printf("test positions: error %.6f\n", Error(tests, w, false, false, true));
    if (out)
        WriteWeights(out, w);
    return 0;
}
