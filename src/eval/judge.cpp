// SPDX-License-Identifier: GPL-3.0-or-later
// The judging evaluation. One walk over the position gathers the terms for
// a sink: JudgeEval's weighs them as they come, the tuner's counts them.
#include "eval/judge.h"

#include <stdlib.h>
#include <string.h>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "eval/judge_net.h"

bool judge_eval_on = false;

// Attack units a piece brings for each square it reaches next to the
// enemy king, by piece type; the danger term is their sum squared.
static const int king_units[6] = { 0, 2, 2, 3, 5, 0 };
static const int KING_UNITS_CAP = 40;
static const int phase_weight[6] = { 0, 1, 1, 2, 4, 0 };
// Knight 0-8 squares, bishop 0-13, rook 0-14, queen 0-27: 66 terms.
const int judge_mobility_first[5] = { 0, 0, 9, 23, 38 };
// A side with no pawns and a lead under a rook's worth has its endgame
// score quartered; bishops of opposite colours alone halve it.
static const int DRAWISH_LEAD = 400;
static const Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;

// The squares in a set: WebAssembly has an instruction for it; the other
// builds, which assume no such instruction of the processor, count as
// PopCount does.
static inline int Count(Bitboard b) {
#if defined(__wasm__)
    return __builtin_popcountll(b);
#else
    return PopCount(b);
#endif
}

// A middlegame and an endgame value in one word, the endgame's in the
// high half: a count times a pair, and sums of pairs, stay exact while each
// half stays within 31 bits.
typedef int64_t JudgePair;

// The pair of values, as a pair.
static JudgePair MakePair(int mg, int eg) { return (JudgePair)((uint64_t)(int64_t)eg << 32) + mg; }

// The middlegame half of a pair.
static int PairMg(JudgePair p) { return (int32_t)(uint32_t)(uint64_t)p; }

// The endgame half of a pair.
static int PairEg(JudgePair p) { return (int)((p - PairMg(p)) >> 32); }

// The weights as pairs, and each piece's material and square together, by
// colour (its sign taken in), piece type and square; filled on first use.
struct PairTables {
    JudgePair term[JT_COUNT];
    JudgePair piece[2][6][64];
};
static PairTables pair_tables;
static bool pair_tables_ready = false;

static int FoldedSquare(int sq, int color);

// Fills pair_tables from the weights.
static void FillPairTables() {
    for (int t = 0; t < JT_COUNT; t++)
        pair_tables.term[t] = MakePair(judge_weights[t][0], judge_weights[t][1]);
    for (int color = WHITE; color <= BLACK; color++)
        for (int type = PAWN; type <= KING; type++)
            for (int sq = 0; sq < 64; sq++) {
                JudgePair p = pair_tables.term[JT_PSQ + type * 32 + FoldedSquare(sq, color)];
                if (type != KING)
                    p += pair_tables.term[JT_MATERIAL + type];
                pair_tables.piece[color][type][sq] = color == WHITE ? p : -p;
            }
    pair_tables_ready = true;
}

// Weighs each term as it comes.
struct WeighSink {
    JudgePair sum = 0;
    void Add(int term, int count) { sum += pair_tables.term[term] * count; }
    // A piece's material and square.
    void AddPiece(int color, int type, int sq) { sum += pair_tables.piece[color][type][sq]; }
};

// Counts each term.
struct CountSink {
    JudgeTrace* trace;
    void Add(int term, int count) { trace->count[term] = (int16_t)(trace->count[term] + count); }
    // A piece's material and square, seen from its own side.
    void AddPiece(int color, int type, int sq) {
        int sign = color == WHITE ? 1 : -1;
        if (type != KING)
            Add(JT_MATERIAL + type, sign);
        Add(JT_PSQ + type * 32 + FoldedSquare(sq, color), sign);
    }
};

// The squares a set of pawns of the colour attacks.
static Bitboard PawnAttacksOf(Bitboard pawns, int color) {
    if (color == WHITE)
        return ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
    return ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}

// Every square on the files of the set.
static Bitboard FileFill(Bitboard b) {
    b |= b << 8;
    b |= b << 16;
    b |= b << 32;
    b |= b >> 8;
    b |= b >> 16;
    b |= b >> 32;
    return b;
}

// The squares strictly ahead of a set of pawns of the colour, on their own
// files.
static Bitboard FileAhead(Bitboard pawns, int color) {
    Bitboard s = color == WHITE ? pawns << 8 : pawns >> 8;
    if (color == WHITE) {
        s |= s << 8;
        s |= s << 16;
        s |= s << 32;
    } else {
        s |= s >> 8;
        s |= s >> 16;
        s |= s >> 32;
    }
    return s;
}

// The squares of the files beside those of a set.
static Bitboard BesideFiles(Bitboard s) {
    return ((s & ~FILE_H) << 1) | ((s & ~FILE_A) >> 1);
}

// The squares ahead of a set of pawns on their own and the neighbouring
// files, as seen by colour `color`: where enemy pawns stop a pawn being passed.
static Bitboard FrontSpan(Bitboard pawns, int color) {
    Bitboard s = FileAhead(pawns, color);
    return s | BesideFiles(s);
}

// The squares a set of pawns of the colour attacks now or can come to
// attack as they go forward.
static Bitboard AttackSpan(Bitboard pawns, int color) {
    return BesideFiles(FileAhead(pawns, color));
}

// King steps between two squares.
static int Distance(int a, int b) {
    int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    df = df < 0 ? -df : df;
    dr = dr < 0 ? -dr : dr;
    return df > dr ? df : dr;
}

// The square as its own side sees it, folded to files a-d: rank * 4 + file.
static int FoldedSquare(int sq, int color) {
    int rel = color == WHITE ? sq : sq ^ 56;
    int file = rel & 7;
    return (rel >> 3) * 4 + (file < 4 ? file : 7 - file);
}

// What one side's pieces reach, gathered before the pawns and threats are
// counted.
struct SideAttacks {
    Bitboard pawns;   // squares its pawns attack
    Bitboard minors;  // squares its knights and bishops attack
    Bitboard rooks;   // squares its rooks attack
    Bitboard all;     // squares anything of it attacks
    Bitboard by_type[6];  // squares its knights, bishops, rooks, queens attack, by type
};

// Pieces, mobility and the attacks on the enemy king of one colour.
template <typename Sink>
static void PieceTerms(const Position& pos, int color, SideAttacks& att, Sink& sink) {
    int sign = color == WHITE ? 1 : -1, other = color ^ 1;
    Bitboard occ = Occupied(pos), own = pos.color_bb[color];
    Bitboard enemy_pawn_attacks = PawnAttacksOf(PiecesOf(pos, other, PAWN), other);
    Bitboard zone = king_attacks[pos.king_square[other]] | SquareBB(pos.king_square[other]);
    Bitboard own_pawns = PiecesOf(pos, color, PAWN), enemy_pawns = PiecesOf(pos, other, PAWN);
    int units = 0, attackers = 0;
    att.pawns = PawnAttacksOf(own_pawns, color);
    att.minors = 0;
    att.rooks = 0;
    att.all = att.pawns | king_attacks[pos.king_square[color]];
    for (int type = PAWN; type <= KING; type++)
        att.by_type[type] = 0;
    Bitboard enemy_reach = AttackSpan(enemy_pawns, other);
    Bitboard outpost_ranks = color == WHITE ? 0x0000FFFFFF000000ULL : 0x000000FFFFFF0000ULL;
    for (int type = PAWN; type <= KING; type++) {
        for (Bitboard b = PiecesOf(pos, color, type); b; b &= b - 1) {
            int sq = FirstOne(b);
            sink.AddPiece(color, type, sq);
            if (type == PAWN || type == KING)
                continue;
            Bitboard reach = PieceAttacks(type, sq, occ);
            att.all |= reach;
            att.by_type[type] |= reach;
            if (type <= BISHOP && (SquareBB(sq) & outpost_ranks & att.pawns & ~enemy_reach))
                sink.Add(JT_OUTPOST + type - KNIGHT, sign);
            if (type <= BISHOP)
                att.minors |= reach;
            int squares = Count(reach & ~own & ~enemy_pawn_attacks);
            sink.Add(JT_MOBILITY + judge_mobility_first[type] + squares, sign);
            if (type == ROOK)
                att.rooks |= reach;
            int near = Count(reach & zone);
            if (near) {
                sink.Add(JT_KING_ZONE + type - 1, sign * near);
                units += near * king_units[type];
                attackers++;
            }
            if (type == ROOK) {
                Bitboard file = FileFill(SquareBB(sq));
                if (!(file & own_pawns))
                    sink.Add(file & enemy_pawns ? JT_ROOK_HALF_OPEN : JT_ROOK_OPEN, sign);
            }
        }
    }
    if (attackers >= 2) {
        int capped = units < KING_UNITS_CAP ? units : KING_UNITS_CAP;
        sink.Add(JT_KING_DANGER, sign * capped * capped / 16);
    }
    if (Count(PiecesOf(pos, color, BISHOP)) >= 2)
        sink.Add(JT_BISHOP_PAIR, sign);
}

// Passed pawns, pawn structure and the king's shelter of one colour.
template <typename Sink>
static void PawnTerms(const Position& pos, int color, const SideAttacks* att, Sink& sink) {
    int sign = color == WHITE ? 1 : -1, other = color ^ 1;
    Bitboard own = PiecesOf(pos, color, PAWN), enemy = PiecesOf(pos, other, PAWN);
    Bitboard occ = Occupied(pos);
    // A pawn is passed when no enemy pawn stands in its front span: exactly
    // when it is outside the span the enemy pawns cast toward it.
    Bitboard passed = own & ~FrontSpan(enemy, other);
    bool bare = (pos.color_bb[other] & ~pos.type_bb[PAWN] & ~pos.type_bb[KING]) == 0;
    for (Bitboard b = passed; b; b &= b - 1) {
        int sq = FirstOne(b);
        int rank = color == WHITE ? sq >> 3 : 7 - (sq >> 3);
        sink.Add(JT_PASSED + rank, sign);
        if (rank < 1 || rank > 6)
            continue;
        int stop = color == WHITE ? sq + 8 : sq - 8;
        sink.Add(JT_PASSED_OWN_KING, sign * Distance(pos.king_square[color], stop) * (rank - 1));
        sink.Add(JT_PASSED_ENEMY_KING, sign * Distance(pos.king_square[other], stop) * (rank - 1));
        if (att[color].pawns & SquareBB(sq))
            sink.Add(JT_PASSED_SUPPORTED, sign * (rank - 1));
        Bitboard behind = FileFill(SquareBB(sq)) & (color == WHITE ? ~(~0ULL << sq) : ~0ULL << sq << 1);
        if (RookAttacks(sq, occ) & behind & PiecesOf(pos, color, ROOK))
            sink.Add(JT_ROOK_BEHIND_PASSED, sign * (rank - 1));
        if (occ & SquareBB(stop))
            sink.Add(JT_PASSED_BLOCKED, sign * (rank - 1));
        else if (!(att[other].all & SquareBB(stop)))
            sink.Add(JT_PASSED_FREE, sign * (rank - 1));
        // Against a king and pawns alone: the rule of the square, the pawn's
        // way to the last rank empty.
        if (!bare)
            continue;
        int queening = color == WHITE ? (sq | 56) : (sq & 7);
        Bitboard path = FileFill(SquareBB(sq)) & (color == WHITE ? ~0ULL << sq << 1 : ~(~0ULL << sq));
        int steps = 7 - rank - (rank == 1 ? 1 : 0);
        int reach = Distance(pos.king_square[other], queening) - (pos.side == other ? 1 : 0);
        if (!(path & occ) && reach > steps)
            sink.Add(JT_UNSTOPPABLE, sign);
    }
    // The files holding own pawns, as the bits of one byte.
    Bitboard squashed = own | own >> 32;
    squashed |= squashed >> 16;
    squashed |= squashed >> 8;
    int files = (int)(squashed & 0xFF);
    int lonely = files & ~((files << 1) | (files >> 1));
    int pawns_less_five = Count(own) - 5;
    sink.Add(JT_KNIGHT_PAWNS, sign * Count(PiecesOf(pos, color, KNIGHT)) * pawns_less_five);
    sink.Add(JT_ROOK_PAWNS, sign * Count(PiecesOf(pos, color, ROOK)) * pawns_less_five);
    sink.Add(JT_DOUBLED, sign * (Count(own) - Count((Bitboard)files)));
    sink.Add(JT_ISOLATED, sign * Count(own & ((Bitboard)lonely * FILE_A)));
    sink.Add(JT_PHALANX, sign * Count(own & BesideFiles(own)));
    sink.Add(JT_SUPPORTED, sign * Count(own & PawnAttacksOf(own, color)));

    // Shelter: the king's file and its neighbours, one and two ranks ahead.
    int king = pos.king_square[color];
    int file = king & 7;
    int near = (7 << file >> 1) & 0xFF;
    Bitboard shelter_files = (Bitboard)near * FILE_A;
    Bitboard ahead = color == WHITE ? (0xFFFFULL << 8) << (king & 56) : (0xFFFFULL << 40) >> (56 - (king & 56));
    sink.Add(JT_KING_SHIELD, sign * Count(own & shelter_files & ahead));
    sink.Add(JT_KING_OPEN_FILES, sign * Count((Bitboard)(near & ~files)));
}

// Pieces attacked by pawns or minor pieces, and pieces left undefended, of
// the side `color` attacks.
template <typename Sink>
static void ThreatTerms(const Position& pos, int color, const SideAttacks* att, Sink& sink) {
    int sign = color == WHITE ? 1 : -1, other = color ^ 1;
    bool mover = pos.side == color;
    Bitboard pieces = pos.color_bb[other] & ~pos.type_bb[PAWN] & ~pos.type_bb[KING];
    Bitboard majors = pos.color_bb[other] & (pos.type_bb[ROOK] | pos.type_bb[QUEEN]);
    sink.Add(mover ? JT_PAWN_THREAT_MOVER : JT_PAWN_THREAT_WAITER,
             sign * Count(pieces & att[color].pawns));
    sink.Add(mover ? JT_MINOR_THREAT_MOVER : JT_MINOR_THREAT_WAITER,
             sign * Count(majors & att[color].minors));
    sink.Add(mover ? JT_ROOK_THREAT_MOVER : JT_ROOK_THREAT_WAITER,
             sign * Count(PiecesOf(pos, other, QUEEN) & att[color].rooks));
    sink.Add(mover ? JT_HANGING_MOVER : JT_HANGING_WAITER,
             sign * Count(pieces & att[color].all & ~att[other].all));

    // Checks to come: the squares from which a piece would check the enemy
    // king that a piece of the type reaches and the enemy does not guard.
    int king = pos.king_square[other];
    Bitboard occ = Occupied(pos), safe = ~pos.color_bb[color] & ~att[other].all;
    Bitboard diagonal = BishopAttacks(king, occ), straight = RookAttacks(king, occ);
    const Bitboard checks[4] = { knight_attacks[king], diagonal, straight, diagonal | straight };
    for (int type = KNIGHT; type <= QUEEN; type++)
        sink.Add(JT_SAFE_CHECK + type - KNIGHT,
                 sign * Count(checks[type - KNIGHT] & att[color].by_type[type] & safe));
}

// Phase and endgame scale of the position.
static void PhaseAndScale(const Position& pos, int& phase, int& scale) {
    phase = 0;
    for (int type = KNIGHT; type <= QUEEN; type++)
        phase += phase_weight[type] * Count(pos.type_bb[type]);
    if (phase > JUDGE_PHASE_MAX)
        phase = JUDGE_PHASE_MAX;
    scale = JUDGE_SCALE_ONE;
    int strong = pos.material[WHITE] >= pos.material[BLACK] ? WHITE : BLACK;
    if (!PiecesOf(pos, strong, PAWN) && pos.material[strong] - pos.material[strong ^ 1] < DRAWISH_LEAD) {
        scale = 1;
        return;
    }
    Bitboard bishops = pos.type_bb[BISHOP];
    if ((pos.type_bb[KNIGHT] | pos.type_bb[ROOK] | pos.type_bb[QUEEN]) == 0
        && Count(PiecesOf(pos, WHITE, BISHOP)) == 1 && Count(PiecesOf(pos, BLACK, BISHOP)) == 1
        && Count(bishops & LIGHT_SQUARES) == 1)
        scale = 2;
}

// Every term of the position, for the sink.
template <typename Sink>
static void Terms(const Position& pos, Sink& sink) {
    SideAttacks att[2];
    for (int color = WHITE; color <= BLACK; color++)
        PieceTerms(pos, color, att[color], sink);
    for (int color = WHITE; color <= BLACK; color++) {
        PawnTerms(pos, color, att, sink);
        ThreatTerms(pos, color, att, sink);
    }
    sink.Add(JT_TEMPO, pos.side == WHITE ? 1 : -1);
}

// Scores already computed, by the position's key: the key's low bits pick
// the entry, which holds the whole key and the score + 0x8000 (never 0, so
// an empty entry matches nothing). The search meets the same position
// again through transpositions and from one iteration to the next.
// Allocated once at the start, not carried in the program as zeros.
static const int KEPT_BITS = 16;
static Key* kept_key = nullptr;
static uint16_t* kept_score = nullptr;

// Kept apart from the allocation, so that the compiler does not make the
// two one call of calloc, which the Windows programs' C library leaves out.
__attribute__((noinline)) static void EmptyKeptScores() {
    memset(kept_key, 0, (1 << KEPT_BITS) * sizeof(Key));
    memset(kept_score, 0, (1 << KEPT_BITS) * sizeof(uint16_t));
}

void ReserveJudgeScores() {
    if (kept_key)
        return;
    Key* keys = (Key*)malloc((1 << KEPT_BITS) * sizeof(Key));
    uint16_t* scores = (uint16_t*)malloc((1 << KEPT_BITS) * sizeof(uint16_t));
    if (!keys || !scores) {
        free(keys);
        free(scores);
        return;
    }
    kept_key = keys;
    kept_score = scores;
    EmptyKeptScores();
}

static bool judge_net_on = false;

void SetJudgeNet(bool on) {
    if (on != judge_net_on && kept_key)
        EmptyKeptScores();
    judge_net_on = on;
}

// The score, weighed afresh.
__attribute__((hot, noinline)) static int WeighedScore(const Position& pos) {
    if (!pair_tables_ready)
        FillPairTables();
    WeighSink sink;
    Terms(pos, sink);
    int phase, scale;
    PhaseAndScale(pos, phase, scale);
    int mg = PairMg(sink.sum), eg = PairEg(sink.sum);
    int s = (mg * phase + eg * scale / JUDGE_SCALE_ONE * (JUDGE_PHASE_MAX - phase)) / JUDGE_PHASE_MAX;
    s = pos.side == WHITE ? s : -s;
    return judge_net_on ? s + JudgeNetScore(pos) : s;
}

int JudgeEval(const Position& pos) {
    if (!kept_key)
        return WeighedScore(pos);
    int index = (int)(pos.key & ((1 << KEPT_BITS) - 1));
    if (kept_key[index] == pos.key && kept_score[index] != 0)
        return (int)kept_score[index] - 0x8000;
    int score = WeighedScore(pos);
    if (score > -0x8000 && score < 0x8000) {
        kept_key[index] = pos.key;
        kept_score[index] = (uint16_t)(score + 0x8000);
    }
    return score;
}

void JudgeTraceOf(const Position& pos, JudgeTrace& trace) {
    for (int i = 0; i < JT_COUNT; i++)
        trace.count[i] = 0;
    CountSink sink{ &trace };
    Terms(pos, sink);
    PhaseAndScale(pos, trace.phase, trace.scale);
}
