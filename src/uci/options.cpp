// SPDX-License-Identifier: GPL-3.0-or-later
// The setoption command: "Hash" resizes the table, "Clear Hash" empties it,
// "MultiPV" sets the number of lines a search reports. "Ponder" is taken and
// changes nothing: a search ponders when its go says so. "UCI_LimitStrength"
// and "UCI_Elo" set the level the engine plays at; "Review Eval" turns the
// judging evaluation on.
#include <stdio.h>
#include <string.h>

#include "eval/judge.h"
#include "search/level.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/commands.h"
#include "uci/control.h"
#include "uci/loop.h"

static void SetHashSize(int size_mb) {
    if (size_mb > HASH_MAX_MB)
        printf("info string Hash is at most %d MB\n", HASH_MAX_MB);
    // The old table goes first, so two tables never exist at once.
    HashRelease();
    int wanted = HashEntriesFor(size_mb);
    int got = HashResize(size_mb);
    if (got < wanted)
        printf("info string not enough memory for that Hash; the table has %lld bytes\n",
               (long long)got * (long long)sizeof(HashEntry));
}

// Digits and nothing else, after an optional plus sign.
static bool IsWholeNumber(const char* text) {
    if (*text == '+')
        text++;
    if (*text == '\0')
        return false;
    for (; *text != '\0'; text++)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// A whole number from 1 to MAX_ROOT_LINES, or the old count stays.
static void SetMultiPv(const char* value) {
    int64_t lines = ParseNumber(value);
    if (IsWholeNumber(value) && lines >= 1 && lines <= MAX_ROOT_LINES)
        multi_pv = (int)lines;
    else
        printf("info string MultiPV is a number of lines from 1 to %d; it stays %d\n",
               MAX_ROOT_LINES, multi_pv);
}

// "true" or "false"; anything else keeps the setting.
static void SetLimitStrength(const char* value) {
    if (strcmp(value, "true") == 0)
        limit_strength = 1;
    else if (strcmp(value, "false") == 0)
        limit_strength = 0;
    else
        printf("info string UCI_LimitStrength is true or false; it stays %s\n",
               limit_strength ? "true" : "false");
}

// "true" or "false"; anything else keeps the setting. A change empties the
// table, whose scores were found with the other evaluation.
static void SetReviewEval(const char* value) {
    bool on;
    if (strcmp(value, "true") == 0)
        on = true;
    else if (strcmp(value, "false") == 0)
        on = false;
    else {
        printf("info string Review Eval is true or false; it stays %s\n",
               judge_eval_on ? "true" : "false");
        return;
    }
    if (on != judge_eval_on)
        HashClear();
    judge_eval_on = on;
    SetJudgeNet(on);
}

// A whole number from ELO_MIN to ELO_MAX; anything else keeps the rating.
static void SetElo(const char* value) {
    int64_t elo = ParseNumber(value);
    if (!IsWholeNumber(value) || elo < ELO_MIN || elo > ELO_MAX) {
        printf("info string UCI_Elo is a number from %d to %d; it stays %d\n", ELO_MIN, ELO_MAX,
               strength_elo);
        return;
    }
    strength_elo = (int)elo;
}

void HandleSetOption(const char* rest) {
    char token[TOKEN_SIZE], name[TOKEN_SIZE] = "", value[TOKEN_SIZE] = "";

    // The first word is normally "name"; it is not compared.
    rest = ReadToken(rest, token);
    bool has_value = false;
    while (true) {
        rest = ReadToken(rest, token);
        if (token[0] == '\0')
            break;
        if (strcmp(token, "value") == 0) {
            has_value = true;
            break;
        }
        AppendWord(name, TOKEN_SIZE, token);
    }
    if (has_value) {
        while (true) {
            rest = ReadToken(rest, token);
            if (token[0] == '\0')
                break;
            AppendWord(value, TOKEN_SIZE, token);
        }
    }

    // "Hash" without a value leaves the table as it is.
    if (strcmp(name, "Hash") == 0 && has_value)
        SetHashSize(ParseInt(value));
    else if (strcmp(name, "Clear Hash") == 0)
        HashClear();
    else if (strcmp(name, "UCI_LimitStrength") == 0)
        SetLimitStrength(value);
    else if (strcmp(name, "UCI_Elo") == 0)
        SetElo(value);
    else if (strcmp(name, "Review Eval") == 0)
        SetReviewEval(value);
    else if (strcmp(name, "MultiPV") == 0)
        SetMultiPv(value);
}
