// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzing the command loop: each input is the engine's whole standard
// input, read line by line by the engine's own line reader and handed to
// its command handlers, as a fresh process would. While a search runs, the
// engine's input poll reads the next lines of the same input, so "stop",
// "isready", "quit" and end of input during a search are exercised too.
//
// Only two things differ from the real process: every "go" line gets
// " 0 depth 5 nodes 4096" appended (the 0 feeds a value word left without
// one, exactly as the empty word would) and "ponder" becomes a word of no
// meaning, so that each input searches for milliseconds; and the table is
// kept small, with tables of more than 4 MB refused by the allocator so that
// the engine's fallback to a smaller table runs.
//
// After every command the harness checks the position (bitboards against
// the board array, sums, key, castling rights, en passant, key history);
// after a refused FEN that the position is unchanged; after every search
// that the position is as before and the output right (one bestmove,
// legal, matching the last principal variation; every principal variation
// legal); and at the end of the input that the engine still answers
// "isready" and wrote nothing but protocol lines. A failed check aborts
// with a message on stderr.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "movegen/movegen.h"
#include "search/level.h"
#include "search/search.h"
#include "search/tt.h"
#include "uci/control.h"
#include "uci/loop.h"
#include "uci/movetext.h"

// Table size at the start of every input, in MB.
static const int HARNESS_HASH_MB = 1;

// Allocations above this many bytes fail, so that tables of more than 4 MB
// cannot be had and the engine falls back to a smaller one. The harness is
// linked with --wrap=malloc, which routes the engine's malloc calls here.
static const size_t ALLOCATION_LIMIT = (size_t)4 << 20;

extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size) {
    return size > ALLOCATION_LIMIT ? nullptr : __real_malloc(size);
}

static Position pos;

[[noreturn]] static void Fail(const char* what, const std::string& detail) {
    fprintf(stderr, "harness check failed: %s\n%s\n", what, detail.c_str());
    fflush(stderr);
    abort();
}

// ---------------------------------------------------------------------------
// Position invariants

static void CheckPosition(const Position& p, const char* after) {
    std::string where = std::string("after: ") + after;
    if (p.color_bb[WHITE] & p.color_bb[BLACK])
        Fail("colour sets overlap", where);
    int material[2] = { 0, 0 }, psq[2] = { 0, 0 }, kings[2] = { 0, 0 };
    for (int sq = 0; sq < 64; sq++) {
        int code = p.board[sq];
        if (code < 0 || code > EMPTY)
            Fail("board holds a code outside 0..12", where);
        for (int c = 0; c < 2; c++)
            if (((p.color_bb[c] >> sq) & 1) != (code != EMPTY && (code & 1) == c))
                Fail("colour set disagrees with the board", where);
        for (int t = 0; t < 6; t++)
            if (((p.type_bb[t] >> sq) & 1) != (code != EMPTY && (code >> 1) == t))
                Fail("type set disagrees with the board", where);
        if (code == EMPTY)
            continue;
        int c = code & 1, t = code >> 1;
        material[c] += piece_value[t];
        psq[c] += pst[t][sq];
        if (t == KING) {
            kings[c]++;
            if (p.king_square[c] != sq)
                Fail("king_square is not the king's square", where);
        }
    }
    for (int c = 0; c < 2; c++) {
        if (kings[c] != 1)
            Fail("a side has not exactly one king", where);
        if (material[c] != p.material[c] || psq[c] != p.psq_score[c])
            Fail("material or piece-square sum is off", where);
    }
    if (p.side != WHITE && p.side != BLACK)
        Fail("side is neither white nor black", where);
    if (p.key != ComputeKey(p))
        Fail("key differs from the key computed from scratch", where);
    if (InCheck(p, p.side ^ 1))
        Fail("the side not to move is in check", where);

    // Castling rights need their king and rook at home
    static const int right_bits[4] = { CASTLE_WK, CASTLE_WQ, CASTLE_BK, CASTLE_BQ };
    static const int rook_home[4] = { H1, A1, H8, A8 };
    if (p.castle_flags & ~15)
        Fail("castle_flags has bits outside KQkq", where);
    for (int i = 0; i < 4; i++) {
        int c = i >> 1;
        if ((p.castle_flags & right_bits[i])
            && (p.board[c == WHITE ? E1 : E8] != KING * 2 + c || p.board[rook_home[i]] != ROOK * 2 + c))
            Fail("a castling right without its king and rook", where);
    }

    // En passant only where a pawn of the side to move can take
    if (p.ep_square != NO_SQUARE) {
        int ep = p.ep_square, them = p.side ^ 1;
        if (ep < 0 || ep > 63 || (ep >> 3) != (p.side == WHITE ? 5 : 2))
            Fail("en-passant square off its rank", where);
        if (p.board[ep ^ 8] != PAWN * 2 + them || p.board[ep] != EMPTY)
            Fail("en-passant square without the pawn that passed it", where);
        if (!(pawn_attacks[them][ep] & PiecesOf(p, p.side, PAWN)))
            Fail("en-passant square no pawn can take on", where);
    }

    // The game keys since the last irreversible move, the oldest dropped
    // beyond the room the search needs on top of them
    const int game_keys_max = KEY_HISTORY_SIZE - 2 * PV_SIZE;
    int expected_len = p.rule50 < game_keys_max ? p.rule50 : game_keys_max;
    if (p.rule50 < 0 || p.history_len != expected_len)
        Fail("history_len is not the number of keys since the last irreversible move", where);
}

// ---------------------------------------------------------------------------
// Output checks

static std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ')
            j++;
        if (j > i)
            words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

static bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, strlen(prefix), prefix) == 0;
}

static bool HasLegalMove(Position& p) {
    Move list[2 * MOVE_LIST_SIZE];
    Move* end = GenQuiets(p, GenCaptures(p, list));
    for (Move* m = list; m < end; m++)
        if (IsLegal(p, *m))
            return true;
    return false;
}

// Plays the move texts of words[first..] on a copy of p; each must be legal.
static void CheckLine(const Position& p, const std::vector<std::string>& words, size_t first,
                      const std::string& line) {
    static Position copy;
    memcpy(&copy, &p, sizeof copy);
    UndoInfo undo;
    for (size_t i = first; i < words.size(); i++) {
        const char* text = words[i].c_str();
        if (words[i].size() > 5 || !IsMoveText(text))
            Fail("a move of the output is not move text", line);
        Move m = TextToMove(copy, text);
        if (!IsLegal(copy, m))
            Fail("a move of the output is not legal", line);
        char back[MOVE_TEXT_SIZE];
        MoveToText(m, back);
        if (words[i] != back)
            Fail("move text does not round-trip", line);
        if (copy.history_len >= KEY_HISTORY_SIZE - 1)
            Fail("a line longer than the key history", line);
        MakeMove(copy, m, undo);
    }
}

// The lines a search wrote: info lines with legal lines of play, isready
// answers, then exactly one bestmove, legal, the first move of the last
// reported line (its second move the ponder move). With several lines a
// depth's lines are ranked 1, 2, ... and the bestmove is the first's.
static void CheckSearchOutput(Position& p, const std::vector<std::string>& lines, const char* go) {
    std::string context = std::string("go line: ") + go;
    std::vector<std::string> last_pv;
    int bestmoves = 0, rank = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        std::vector<std::string> w = Words(line);
        if (line == "readyok")
            continue;
        if (StartsWith(line, "info depth ")) {
            // info depth D [multipv I] time T nodes N nps S score cp C pv ...
            int this_rank = 1;
            if (w.size() > 4 && w[3] == "multipv") {
                this_rank = atoi(w[4].c_str());
                if (this_rank != 1 && this_rank != rank + 1)
                    Fail("lines of a depth out of rank", line + "\n" + context);
                w.erase(w.begin() + 3, w.begin() + 5);
            }
            rank = this_rank;
            if (w.size() < 13 || w[3] != "time" || w[5] != "nodes" || w[7] != "nps"
                || w[9] != "score" || w[10] != "cp" || w[12] != "pv")
                Fail("info line of the wrong form", line + "\n" + context);
            int score = atoi(w[11].c_str());
            if (score > MATE_SCORE || score < -MATE_SCORE)
                Fail("score beyond the mate scores", line);
            CheckLine(p, w, 13, line + "\n" + context);
            if (rank == 1)
                last_pv.assign(w.begin() + 13, w.end());
            continue;
        }
        if (StartsWith(line, "bestmove ")) {
            bestmoves++;
            if (i + 1 != lines.size())
                Fail("output after bestmove", line + "\n" + context);
            bool any = HasLegalMove(p);
            if (w.size() == 2 && w[1] == "0000") {
                if (any)
                    Fail("bestmove 0000 with a legal move at hand", context);
                continue;
            }
            if (!(w.size() == 2 || (w.size() == 4 && w[2] == "ponder")))
                Fail("bestmove line of the wrong form", line);
            std::vector<std::string> moves = { w[1] };
            if (w.size() == 4)
                moves.push_back(w[3]);
            CheckLine(p, moves, 0, line + "\n" + context);
            if (!last_pv.empty()) {
                if (last_pv[0] != w[1] || (last_pv.size() > 1) != (w.size() == 4)
                    || (w.size() == 4 && last_pv[1] != w[3]))
                    Fail("bestmove is not the last reported line", line + "\n" + context);
            }
            continue;
        }
        Fail("a search wrote a line that is not an info, readyok or bestmove line",
             line + "\n" + context);
    }
    if (bestmoves != 1)
        Fail("a search did not end with exactly one bestmove", context);
}

// Every line of the whole output is a protocol line.
static void CheckProtocolLines(const std::vector<std::string>& lines) {
    static const char* const prefixes[] = { "id name ", "id author ", "option name ", "info depth ",
                                            "info string ", "bestmove " };
    for (const std::string& line : lines) {
        if (line == "uciok" || line == "readyok")
            continue;
        bool ok = false;
        for (const char* prefix : prefixes)
            ok = ok || StartsWith(line, prefix);
        if (!ok)
            Fail("output line that is not a protocol line", line);
    }
}

// ---------------------------------------------------------------------------
// Standard input and output are files, rewritten for every input

static long OutputSize() {
    return (long)lseek(1, 0, SEEK_CUR);
}

// The output lines written since offset `from`.
static std::vector<std::string> OutputLines(long from) {
    long to = OutputSize();
    std::string text((size_t)(to - from), '\0');
    if (to > from && pread(1, &text[0], text.size(), from) != (ssize_t)text.size())
        Fail("cannot read the output back", "");
    if (!text.empty() && text.back() != '\n')
        Fail("output does not end with a line feed", text);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return lines;
}

// The go line with its search cut short (see the top of the file).
static void LimitSearch(const char* line, char* out, int size) {
    char word[TOKEN_SIZE];
    snprintf(out, size, "go");
    const char* rest = ReadToken(line, word);
    while (true) {
        rest = ReadToken(rest, word);
        if (word[0] == '\0')
            break;
        AppendWord(out, size, strcmp(word, "ponder") == 0 ? "notponder" : word);
    }
    AppendWord(out, size, "0 depth 5 nodes 4096");
}

// Equal positions, key history up to its length included.
static bool SamePosition(const Position& a, const Position& b) {
    size_t fields = offsetof(Position, key_history);
    return memcmp(&a, &b, fields) == 0
           && memcmp(a.key_history, b.key_history, (size_t)a.history_len * sizeof(Key)) == 0;
}

static Position before_command;

static void ResetEngine() {
    // As at start-up, but with a small table; quit_requested is never
    // cleared in the engine, whose process ends once it is set.
    LoadFen(pos, START_FEN);
    if (hash_entries != HashEntriesFor(HARNESS_HASH_MB)) {
        HashRelease();
        HashResize(HARNESS_HASH_MB);
    } else {
        HashClear();
    }
    quit_requested = 0;
    multi_pv = 1;
    limit_strength = 0;
    strength_elo = ELO_DEFAULT;
    new_game_count = 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FILE* in = tmpfile();
    FILE* out = tmpfile();
    if (!in || !out || dup2(fileno(in), 0) < 0 || dup2(fileno(out), 1) < 0) {
        perror("harness: cannot set up standard input and output");
        exit(1);
    }
    // The engine reads its input unbuffered so that the pending-input test
    // sees every byte; a file always tests as pending, so a buffer changes
    // nothing here but the number of reads. The output stays unbuffered,
    // so that its file offset tells how much has been written.
    static char input_buffer[1 << 16];
    setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
    setvbuf(stdout, nullptr, _IONBF, 0);
    InitTables();
    HashResize(HARNESS_HASH_MB);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetEngine();
    // What the input buffer holds of the previous input goes first.
    __fpurge(stdin);
    clearerr(stdin);
    if (ftruncate(0, 0) != 0 || pwrite(0, data, size, 0) != (ssize_t)size
        || lseek(0, 0, SEEK_SET) != 0 || ftruncate(1, 0) != 0 || lseek(1, 0, SEEK_SET) != 0)
        Fail("cannot rewrite standard input and output", "");

    static char line[LINE_SIZE];
    static char go_line[LINE_SIZE + 64];
    bool running = true;
    while (running && ReadCommandLine(line)) {
        char command[TOKEN_SIZE];
        ReadToken(line, command);
        bool go = strcmp(command, "go") == 0;
        const char* executed = line;
        if (go) {
            LimitSearch(line, go_line, sizeof go_line);
            executed = go_line;
        }
        long before = OutputSize();
        memcpy(&before_command, &pos, sizeof pos);
        running = ExecuteCommand(pos, executed);
        std::string shown(executed, strnlen(executed, 200));
        CheckPosition(pos, shown.c_str());
        if (go) {
            CheckSearchOutput(pos, OutputLines(before), shown.c_str());
            // The search takes back every move it makes; the keys it wrote
            // above the history's end do not count.
            if (!SamePosition(pos, before_command))
                Fail("the search left the position changed", shown);
        }
        if (strcmp(command, "position") == 0) {
            std::vector<std::string> said = OutputLines(before);
            if (!said.empty() && StartsWith(said[0], "info string invalid FEN")
                && !SamePosition(pos, before_command))
                Fail("a refused FEN changed the position", shown);
        }
        // Only "quit" and the end of input during a search end the loop
        if (!running && strcmp(command, "quit") != 0 && !go)
            Fail("the loop ended on a command other than quit or go", shown);
    }

    // The engine still answers
    long before = OutputSize();
    ExecuteCommand(pos, "isready");
    std::vector<std::string> tail = OutputLines(before);
    if (tail.size() != 1 || tail[0] != "readyok")
        Fail("isready after the input is not answered with readyok", "");
    std::vector<std::string> output = OutputLines(0);
    CheckProtocolLines(output);
    // HARNESS_ECHO=1 shows what the engine wrote, for a look at one input
    static const bool echo = getenv("HARNESS_ECHO") != nullptr;
    if (echo)
        for (const std::string& out_line : output)
            fprintf(stderr, "> %s\n", out_line.c_str());
    return 0;
}
