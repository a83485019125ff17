// SPDX-License-Identifier: GPL-3.0-or-later
// Board: bit primitives and start-up tables, FEN loading, make and unmake,
// attack queries.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

// A full board with all four castling rights. It serves where a load must replace state left by
// earlier moves, as the position that refused FENs must leave untouched, and as one start of the
// random games.
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
// No black pawn can take on e3, so this text without an en-passant square must give the same key
// as the one that names e3.
const char* const AFTER_E4_FEN = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
// Keys fixed as literals. Tests that compare one computed key with another would still pass if the
// random tables were filled differently; these two would not.
const Key START_KEY = 0x6214E4DD25C8A0B1ULL;
const Key E4_KEY = 0xB9040F23B4E13FFEULL;

// Turns a name into rank * 8 + file, a1 = 0 to h8 = 63: "e4" gives 3 * 8 + 4 = 28. Nothing is
// checked, so the text must hold a file letter a-h and a rank digit 1-8.
int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Builds a set from square names; a name given twice changes nothing, as the bits are ORed.
Bitboard Squares(std::initializer_list<const char*> names) {
    Bitboard bb = 0;
    for (const char* n : names)
        bb |= SquareBB(Sq(n));
    return bb;
}

// Squares reached from sq stepping (df, dr) until the edge or the first
// occupied square, which is included.
Bitboard RayWalk(int sq, Bitboard occ, int df, int dr) {
    // The walk starts one step away from sq, so sq itself is never in the set, even when occ holds
    // it.
    Bitboard set = 0;
    // File and rank are stepped apart so that leaving the board shows. On a single square number,
    // h1 (7) plus one would quietly become a2 (8).
    int f = (sq & 7) + df, r = (sq >> 3) + dr;
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        set |= SquareBB(r * 8 + f);
        // The blocker's colour is not asked: the result is what the piece attacks, which takes in
        // its own side's pieces, not where it may move.
        if (occ & SquareBB(r * 8 + f))
            break;
    }
    return set;
}

// The four lines: rank, file, a1-h8 diagonal, h1-a8 diagonal.
const int LINE_DIRS[4][2] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { -1, 1 } };
// Same order as LINE_DIRS; used in failure messages.
const char* const LINE_NAMES[4] = { "rank", "file", "diag", "anti" };

// Joins the rays in both directions of one line. This is the slow reference that the table lookups
// are measured against, so it must not use those tables itself.
Bitboard LineWalk(int line, int sq, Bitboard occ) {
    int df = LINE_DIRS[line][0], dr = LINE_DIRS[line][1];
    return RayWalk(sq, occ, df, dr) | RayWalk(sq, occ, -df, -dr);
}

// Gives the four lookup functions the numbering of LINE_DIRS, so that a loop over line can compare
// each with LineWalk. A line added or moved there must be changed here too.
Bitboard LineLookup(int line, int sq, Bitboard occ) {
    switch (line) {
    case 0: return RankAttacks(sq, occ);
    case 1: return FileAttacks(sq, occ);
    case 2: return DiagAttacks(sq, occ);
    default: return AntiAttacks(sq, occ);
    }
}

// Every square of the line through sq, sq included.
Bitboard LineSquares(int line, int sq) { return LineWalk(line, sq, 0) | SquareBB(sq); }

// Takes each step once and drops those that leave the board; occupancy plays no part. A knight on
// a1 keeps two of its eight steps, to b3 (17) and c2 (10), which is 0x20400.
Bitboard StepWalk(int sq, const int (*steps)[2], int count) {
    Bitboard set = 0;
    for (int i = 0; i < count; i++) {
        int f = (sq & 7) + steps[i][0], r = (sq >> 3) + steps[i][1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8)
            set |= SquareBB(r * 8 + f);
    }
    return set;
}

// Each pair is { file step, rank step }, the order StepWalk reads.
const int KNIGHT_STEPS[8][2] = { { 1, 2 }, { 2, 1 }, { 2, -1 }, { 1, -2 },
                                 { -1, -2 }, { -2, -1 }, { -2, 1 }, { -1, 2 } };
const int KING_STEPS[8][2] = { { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 },
                               { -1, 0 }, { -1, -1 }, { 0, -1 }, { 1, -1 } };
// Indexed by colour first: white captures one rank up, black one rank down. Pushes are left out
// because they attack nothing.
const int PAWN_STEPS[2][2][2] = { { { -1, 1 }, { 1, 1 } }, { { -1, -1 }, { 1, -1 } } };

// Squares a piece of code on sq attacks, walked on the board array.
Bitboard AttacksByWalking(const Position& pos, int code, int sq) {
    Bitboard occ = Occupied(pos);
    // A piece code is type * 2 + colour, so the shift gives the type and the low bit the colour.
    // Pawns, knights and kings return here; bishops, rooks and queens go on to the lines below.
    switch (code >> 1) {
    case PAWN: return StepWalk(sq, PAWN_STEPS[code & 1], 2);
    case KNIGHT: return StepWalk(sq, KNIGHT_STEPS, 8);
    case KING: return StepWalk(sq, KING_STEPS, 8);
    default: break;
    }
    Bitboard set = 0;
    int type = code >> 1;
    for (int line = 0; line < 4; line++) {
        bool straight = line < 2;
        if ((straight && type == BISHOP) || (!straight && type == ROOK))
            continue;
        set |= LineWalk(line, sq, occ);
    }
    return set;
}

// Every square attacked by colour c, piece by piece from the board array.
Bitboard AttackMapByWalking(const Position& pos, int c) {
    // The EMPTY test has to come with the colour test: the code of an empty square has a low bit
    // as well and would pass for a piece of one colour. Squares held by the attacker's own pieces
    // count as attacked.
    Bitboard map = 0;
    for (int sq = 0; sq < 64; sq++)
        if (pos.board[sq] != EMPTY && (pos.board[sq] & 1) == c)
            map |= AttacksByWalking(pos, pos.board[sq], sq);
    return map;
}

// Copies the bytes, padding included, which plain assignment need not do; the tests of refused
// FENs compare whole positions with memcmp.
Position Snapshot(const Position& pos) {
    Position copy;
    memcpy(&copy, &pos, sizeof copy);
    return copy;
}

// Adds nothing to TablesTest; it gives these tests a suite name of their own.
class BoardTest : public TablesTest {};

// ---------------------------------------------------------------------------
// Bit primitives and start-up tables

TEST_F(BoardTest, FirstOneAndPopCount) {
    // 0x600 has bits 9 and 10 set and the lower one counts, so the answer is 9. FirstOne is not
    // asked about 0, which has no first bit.
    EXPECT_EQ(FirstOne(1), 0);
    EXPECT_EQ(FirstOne(0x8000000000000000ULL), 63);
    EXPECT_EQ(FirstOne(0x0000000000000600ULL), 9);
    EXPECT_EQ(PopCount(0), 0);
    EXPECT_EQ(PopCount(~0ULL), 64);

    // The generators in these tests have fixed seeds, so a failure comes back on the next run.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(FirstOne(SquareBB(i)), i);
        // Bits above the lowest never matter.
        Bitboard above = i == 63 ? 0 : rng() << (i + 1);
        // For i = 63 nothing lies above, and a shift by i + 1 = 64 would be undefined, so above is
        // 0 there.
        EXPECT_EQ(FirstOne(SquareBB(i) | above), i);
    }
    for (int i = 0; i < 10000; i++) {
        // ANDing random words thins the board: a bit is set with chance 1/4 for even i and 1/8 for
        // odd i.
        Bitboard bb = rng() & rng() & (i & 1 ? rng() : ~0ULL);
        EXPECT_EQ(PopCount(bb), __builtin_popcountll(bb));
        // __builtin_ctzll is undefined for 0, and a thinned board may be empty.
        if (bb)
            EXPECT_EQ(FirstOne(bb), __builtin_ctzll(bb));
    }
}

// Pins table entries to numbers worked out by hand. Rank a1 with a piece on c1 reaches b1 and c1,
// 2 + 4 = 6; the knight on d4 scores its factor 4 times the centre value 10 = 40. The zob_ entries
// fix the random sequence itself, so another seed or fill order fails here.
TEST_F(BoardTest, TableNumbers) {
    struct Case {
        const char* what;
        Bitboard got, want;
    } cases[] = {
        { "rank a1 empty", RankAttacks(A1, 0), 0x00000000000000FEULL },
        { "rank a1 piece c1", RankAttacks(A1, SquareBB(C1)), 0x0000000000000006ULL },
        { "file a1 empty", FileAttacks(A1, 0), 0x0101010101010100ULL },
        { "diag_mask d4", diag_mask[D4], 0x8040201008040201ULL },
        { "anti_mask d4", anti_mask[D4], 0x0001020408102040ULL },
        { "knight a1", knight_attacks[A1], 0x0000000000020400ULL },
        { "king e1", king_attacks[E1], 0x0000000000003828ULL },
        { "white pawn e4", pawn_attacks[WHITE][E4], 0x0000002800000000ULL },
        { "black pawn e4", pawn_attacks[BLACK][E4], 0x0000000000280000ULL },
        { "passed white e4", passed_mask[WHITE][E4], 0x3838383800000000ULL },
        { "passed black e4", passed_mask[BLACK][E4], 0x0000000000383838ULL },
        { "pst knight d4", (Bitboard)pst[KNIGHT][D4], 40 },
        { "pst king e1", (Bitboard)pst[KING][E1], 30 },
        { "pst rook a8", (Bitboard)pst[ROOK][A8], 0 },
        { "zob_piece[0][0]", zob_piece[0][0], 0x0000000041C67EA6ULL },
        { "zob_piece[0][1]", zob_piece[0][1], 0x10E659D4967EB0E7ULL },
        { "zob_castle[0]", zob_castle[0], 0x09C534AB5A951FA6ULL },
        { "zob_ep[0]", zob_ep[0], 0xC1783123103ABE56ULL },
        { "zob_ep[7]", zob_ep[7], 0x13D3327D1556FCA9ULL },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;

    // Indexed by type: pawn, knight, bishop, rook, queen, king. The king and the seventh entry,
    // beyond the six types that have square tables, must weigh nothing.
    const int values[7] = { 100, 325, 325, 500, 1000, 0, 0 };
    for (int t = 0; t < 7; t++)
        EXPECT_EQ(piece_value[t], values[t]) << "type " << t;
}

// The masks include the square itself, which the walk leaves out; LineSquares puts it back before
// the comparison.
TEST_F(BoardTest, DiagonalMasksHoldTheWholeDiagonal) {
    for (int sq = 0; sq < 64; sq++) {
        EXPECT_EQ(diag_mask[sq], LineSquares(2, sq)) << "square " << sq;
        EXPECT_EQ(anti_mask[sq], LineSquares(3, sq)) << "square " << sq;
    }
}

// Every occupancy of the line's own squares, each with random pieces off
// the line (which must not matter), then fully random boards.
TEST_F(BoardTest, LineLookupsMatchRayWalk) {
    std::mt19937_64 rng(2024);
    for (int line = 0; line < 4; line++) {
        for (int sq = 0; sq < 64; sq++) {
            // The set holds sq too, so the subsets below also switch the piece's own square on and
            // off, and the lookup must give the same answer both ways.
            Bitboard squares = LineSquares(line, sq);
            std::vector<int> members;
            // bb &= bb - 1 clears the lowest set bit, so the members come out in rising order and
            // FirstOne never sees an empty set.
            for (Bitboard bb = squares; bb; bb &= bb - 1)
                members.push_back(FirstOne(bb));
            int failures = 0;
            // Bit i of subset stands for members[i]. A line has at most 8 squares, hence at most
            // 256 subsets; the anti-diagonal through a1 is a1 alone and has 2.
            for (unsigned subset = 0; subset < (1u << members.size()); subset++) {
                // Random pieces everywhere except on the line; the loop below then sets exactly
                // the chosen members.
                Bitboard occ = rng() & ~squares;
                for (size_t i = 0; i < members.size(); i++)
                    if (subset & (1u << i))
                        occ |= SquareBB(members[i]);
                // failures++ is reached only on a mismatch, so the first three for this line and
                // square are reported and a broken table does not flood the log. The random boards
                // below share the count.
                if (LineLookup(line, sq, occ) != LineWalk(line, sq, occ) && failures++ < 3)
                    ADD_FAILURE() << LINE_NAMES[line] << " sq " << sq << " occ " << std::hex
                                  << occ;
            }
            // Chance of a bit being set: 1/8, 1/2 and 3/4 in turn.
            for (int i = 0; i < 2000; i++) {
                // Sparse, medium and dense boards.
                Bitboard occ = i % 3 == 0 ? rng() & rng() & rng() : i % 3 == 1 ? rng() : rng() | rng();
                if (LineLookup(line, sq, occ) != LineWalk(line, sq, occ) && failures++ < 3)
                    ADD_FAILURE() << LINE_NAMES[line] << " sq " << sq << " occ " << std::hex
                                  << occ;
            }
        }
    }
    // The combined lookups are the unions of the lines.
    for (int i = 0; i < 5000; i++) {
        int sq = (int)(rng() & 63);
        Bitboard occ = rng() & rng();
        // The expected sets come from the walk and not from the single-line lookups, so the
        // combined functions are held to the reference directly.
        Bitboard bishop = LineWalk(2, sq, occ) | LineWalk(3, sq, occ);
        Bitboard rook = LineWalk(0, sq, occ) | LineWalk(1, sq, occ);
        ASSERT_EQ(BishopAttacks(sq, occ), bishop);
        ASSERT_EQ(RookAttacks(sq, occ), rook);
        ASSERT_EQ(QueenAttacks(sq, occ), bishop | rook);
        // The count tables say how many squares each set holds.
        ASSERT_EQ(BishopAttackCount(sq, occ), __builtin_popcountll(bishop));
        ASSERT_EQ(RookAttackCount(sq, occ), __builtin_popcountll(rook));
    }
}

// The 32-bit programs gather the line indices from the two halves of the
// board; on every square and sparse to dense boards they must be the ones
// the 64-bit forms compute.
TEST_F(BoardTest, IndicesByHalvesMatchTheWideForms) {
    std::mt19937_64 rng(77);
    for (int sq = 0; sq < 64; sq++) {
        for (int i = 0; i < 3000; i++) {
            Bitboard occ = i % 3 == 0 ? rng() & rng() & rng() : i % 3 == 1 ? rng() : rng() | rng();
            // Shifts the file of sq down onto the a-file and drops the other files, so one
            // multiplier serves all eight files.
            Bitboard file = (occ >> (sq & 7)) & FILE_A;
            // The index is the six inner squares b to g of the rank. For d4 (27) the shift is 24 |
            // 1 = 25, which brings b4 to bit 0. The end squares are left out because a ray stops
            // there whether or not they are occupied.
            ASSERT_EQ(RankIndexByHalves(sq, occ), (int)((occ >> ((sq & 56) | 1)) & 63)) << sq;
            // The multiplication gathers ranks 2 to 7 into the top six bits, rank 2 lowest: a
            // piece there is bit 8, meets multiplier bit 50 and lands on 58, index bit 0. No two
            // products share a bit, so no carry spoils the sum.
            ASSERT_EQ(FileIndexByHalves(sq, occ), (int)((file * 0x0204081020408000ULL) >> 58)) << sq;
            // A diagonal has at most one square on a file, so adding the ranks together in the top
            // byte loses nothing; without the mask, pieces on the same file would add up and
            // carry. Files b to g become index bits 0 to 5: d4 (27) lands on 27 + 33 = 60, index
            // bit 2.
            ASSERT_EQ(DiagonalIndexByHalves(occ & diag_mask[sq]),
                      (int)(((occ & diag_mask[sq]) * 0x0202020202020202ULL) >> 58)) << sq;
            ASSERT_EQ(DiagonalIndexByHalves(occ & anti_mask[sq]),
                      (int)(((occ & anti_mask[sq]) * 0x0202020202020202ULL) >> 58)) << sq;
        }
    }
}

// Compares the step tables with StepWalk, and the passed-pawn masks with sets built from their
// definition: squares on the same or a neighbouring file, strictly ahead in the pawn's direction.
TEST_F(BoardTest, StepAndPassedTables) {
    for (int sq = 0; sq < 64; sq++) {
        int f = sq & 7, r = sq >> 3;
        EXPECT_EQ(knight_attacks[sq], StepWalk(sq, KNIGHT_STEPS, 8)) << sq;
        EXPECT_EQ(king_attacks[sq], StepWalk(sq, KING_STEPS, 8)) << sq;
        for (int c = 0; c < 2; c++)
            EXPECT_EQ(pawn_attacks[c][sq], StepWalk(sq, PAWN_STEPS[c], 2)) << c << " " << sq;
        Bitboard ahead[2] = { 0, 0 };
        for (int s = 0; s < 64; s++) {
            int df = (s & 7) - f;
            if (df < -1 || df > 1)
                continue;
            // Squares on the rank of sq itself go into neither set.
            if ((s >> 3) > r)
                ahead[WHITE] |= SquareBB(s);
            if ((s >> 3) < r)
                ahead[BLACK] |= SquareBB(s);
        }
        EXPECT_EQ(passed_mask[WHITE][sq], ahead[WHITE]) << sq;
        EXPECT_EQ(passed_mask[BLACK][sq], ahead[BLACK]) << sq;
    }
    // A pawn on its last rank has no square ahead to attack; a table filled by shifts without a
    // care for the edge would go wrong here.
    EXPECT_EQ(pawn_attacks[WHITE][E8], 0u);
    EXPECT_EQ(pawn_attacks[BLACK][E1], 0u);
}

TEST_F(BoardTest, PieceSquareAndCastleMasks) {
    // The centre grid by rank (first rank first) and file.
    const int grid[8][8] = {
        { 0, 2, 4, 5, 5, 4, 2, 0 },  { 2, 4, 6, 7, 7, 6, 4, 2 },  { 4, 6, 8, 9, 9, 8, 6, 4 },
        { 5, 7, 9, 10, 10, 9, 7, 5 }, { 5, 7, 9, 10, 10, 9, 7, 5 }, { 4, 6, 8, 9, 9, 8, 6, 4 },
        { 2, 4, 6, 7, 7, 6, 4, 2 },  { 0, 2, 4, 5, 5, 4, 2, 0 },
    };
    // The grid is this row added to itself by rank and file: d4 is 5 + 5 = 10, b1 is 0 + 2 = 2.
    // Rooks take the file part alone.
    const int by_file[8] = { 0, 2, 4, 5, 5, 4, 2, 0 };
    // Weight of the grid by type, pawn to king. The rook's 0 is not used, as the loop takes
    // by_file for rooks.
    const int factor[6] = { 2, 4, 2, 0, 1, 6 };
    for (int sq = 0; sq < 64; sq++) {
        int c = grid[sq >> 3][sq & 7];
        for (int t = 0; t < 6; t++) {
            int want = t == ROOK ? by_file[sq & 7] : factor[t] * c;
            EXPECT_EQ(pst[t][sq], want) << "type " << t << " square " << sq;
        }
    }

    for (int sq = 0; sq < 64; sq++) {
        // The rights are bits: 1 white short, 2 white long, 4 black short, 8 black long. An entry
        // holds the rights that outlive a move from or to the square, so 15 keeps everything, a1
        // loses 2 and leaves 13, and e1 loses 1 + 2 and leaves 12.
        int want = 15;
        switch (sq) {
        case A1: want = 13; break;
        case E1: want = 12; break;
        case H1: want = 14; break;
        case A8: want = 7; break;
        case E8: want = 3; break;
        case H8: want = 11; break;
        default: break;
        }
        EXPECT_EQ(castle_mask[sq], want) << "square " << sq;
    }
}

// Collects all 12 * 64 + 16 + 8 = 792 keys. Two equal keys could cancel or stand in for each
// other, and a zero key would leave no trace in the hash.
TEST_F(BoardTest, HashKeysAreDistinct) {
    std::vector<Key> keys;
    for (int code = 0; code < 12; code++)
        for (int sq = 0; sq < 64; sq++)
            keys.push_back(zob_piece[code][sq]);
    for (int i = 0; i < 16; i++)
        keys.push_back(zob_castle[i]);
    for (int i = 0; i < 8; i++)
        keys.push_back(zob_ep[i]);
    // Sorting puts equal keys side by side for adjacent_find, and the smallest in front, so one
    // look at the front rules out a zero.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_NE(keys.front(), 0u);
}

// ---------------------------------------------------------------------------
// FEN loading

TEST_F(BoardTest, StartPosition) {
    Position pos = LoadOrFail(START_FEN);
    EXPECT_EQ(pos.color_bb[WHITE], 0x000000000000FFFFULL);
    EXPECT_EQ(pos.color_bb[BLACK], 0xFFFF000000000000ULL);
    EXPECT_EQ(pos.king_square[WHITE], E1);
    EXPECT_EQ(pos.king_square[BLACK], E8);
    // 8 * 100 + 2 * 325 + 2 * 325 + 2 * 500 + 1000 = 4100.
    EXPECT_EQ(pos.material[WHITE], 4100);
    EXPECT_EQ(pos.material[BLACK], 4100);
    // Pawns 2 * 38 = 76, knights 4 * 4 = 16, bishops 2 * 8 = 16, rooks 0, queen 5, king 6 * 5 =
    // 30: together 143. Black has the same positive sum, since each side is counted from its own
    // view and the grid is symmetric.
    EXPECT_EQ(pos.psq_score[WHITE], 143);
    EXPECT_EQ(pos.psq_score[BLACK], 143);
    EXPECT_EQ(pos.castle_flags, 15);
    EXPECT_EQ(pos.ep_square, NO_SQUARE);
    EXPECT_EQ(pos.side, WHITE);
    EXPECT_EQ(pos.rule50, 0);
    EXPECT_EQ(pos.history_len, 0);
    EXPECT_EQ(pos.key, START_KEY);
    EXPECT_TRUE(IsConsistent(pos));
    // Starts as something other than null, so the check below shows that a load without remark
    // writes null and does not merely leave the pointer alone.
    const char* message = "untouched";
    EXPECT_TRUE(LoadFen(pos, START_FEN, &message));
    EXPECT_EQ(message, nullptr);
}

// Castling flags add up as K 1, Q 2, k 4, q 8, so "Kq" is 9 and "Qk" is 6. An en-passant square is
// kept only when a pawn of the side to move stands ready to capture on it.
TEST_F(BoardTest, FenFields) {
    struct Case {
        const char* fen;
        int side, castle_flags, ep_square;
    } cases[] = {
        // After 1.e4: no black pawn can take on e3, so the square is dropped.
        { "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", BLACK, 15, NO_SQUARE },
        { AFTER_E4_FEN, BLACK, 15, NO_SQUARE },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - d6", WHITE, 0, D6 },
        { "4k3/8/8/8/3Pp3/8/8/4K3 b - d3", BLACK, 0, D3 },
        // No pawn of the side to move next to the advanced pawn.
        { "4k3/8/8/3p3P/8/8/8/4K3 w - d6", WHITE, 0, NO_SQUARE },
        { "r3k2r/8/8/8/8/8/8/R3K2R w Kq -", WHITE, 9, NO_SQUARE },
        { "r3k2r/8/8/8/8/8/8/R3K2R w Qk -", WHITE, 6, NO_SQUARE },
        { "r3k2r/8/8/8/8/8/8/R3K2R b - -", BLACK, 0, NO_SQUARE },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 37 80", WHITE, 15, NO_SQUARE },
    };
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        EXPECT_EQ(pos.side, c.side) << c.fen;
        EXPECT_EQ(pos.castle_flags, c.castle_flags) << c.fen;
        EXPECT_EQ(pos.ep_square, c.ep_square) << c.fen;
        // Holds for the FEN with counters 37 and 80 as well: the move counters in the text are not
        // taken over.
        EXPECT_EQ(pos.rule50, 0) << c.fen;
        EXPECT_EQ(pos.history_len, 0) << c.fen;
        EXPECT_TRUE(IsConsistent(pos)) << c.fen;
    }
}

TEST_F(BoardTest, FenKeys) {
    EXPECT_EQ(LoadOrFail(AFTER_E4_FEN).key, E4_KEY);
    // The useless e3 must not enter the key, or the same position would hash differently depending
    // on how it was written down.
    EXPECT_EQ(LoadOrFail("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1").key,
              E4_KEY);

    // The en-passant key of file d is the only difference.
    Key with_ep = LoadOrFail("4k3/8/8/3pP3/8/8/8/4K3 w - d6").key;
    // Both boards, sides and rights are equal, so the XOR leaves just what the en-passant square
    // added; file d is index 3.
    Key without = LoadOrFail("4k3/8/8/3pP3/8/8/8/4K3 w - -").key;
    EXPECT_EQ(with_ep ^ without, zob_ep[3]);

    // Black to move inverts the key.
    EXPECT_EQ(LoadOrFail("r3k2r/8/8/8/8/8/8/R3K2R w KQ -").key,
              ~LoadOrFail("r3k2r/8/8/8/8/8/8/R3K2R b KQ -").key);
    EXPECT_EQ(LoadOrFail(START_FEN).key,
              ~LoadOrFail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -").key);
}

TEST_F(BoardTest, SecondLoadResetsHistory) {
    Position pos = LoadOrFail(START_FEN);
    // Four knight moves bring the start position back without a pawn move or capture, so both
    // counters stand at 4. Had they been 0 already, the reset below would prove nothing.
    PlayMoves(pos, "g1f3 g8f6 f3g1 f6g8");
    ASSERT_EQ(pos.history_len, 4);
    ASSERT_EQ(pos.rule50, 4);
    ASSERT_TRUE(LoadFen(pos, KIWIPETE));
    EXPECT_EQ(pos.history_len, 0);
    EXPECT_EQ(pos.rule50, 0);
    EXPECT_TRUE(IsConsistent(pos));
}

// Malformed text, or a position the engine cannot play from: refused with
// a reason, the position left exactly as it was.
TEST_F(BoardTest, RefusedFens) {
    // The entries follow the order of the fields: board, side, castling, en passant, and then
    // texts that are well formed but describe a position that cannot be played.
    const char* const refused[] = {
        "rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",     // 7 squares
        "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",     // 7 squares
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -",     // 7 squares, last rank
        "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // 9 squares
        "rnbqkbnr/pppppppp/54/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",   // 9 squares by digits
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRP w KQkq -",   // 9 squares, last rank
        "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",      // 7 ranks
        "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",  // 9 ranks
        "rnbqkbnr/pppppppp/8/8/4X3/8/PPPPPPPP/RNBQKBNR w KQkq -",  // unknown letter
        "rnbqkbnr/pppppppp/8/8/4x3/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/8/8/9/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/8/8/0/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",             // no side field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR ",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",    // side x
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QK -",      // castling out of order
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQx -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w A -",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9",   // ep off the board
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i3",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3x",
        "8/8/8/8/8/8/8/8 w - -",                                   // no kings
        "4k3/8/8/8/8/8/8/8 w - -",
        "8/8/8/8/8/8/8/4K3 b - -",
        "4k3/8/8/8/8/8/8/3KK3 w - -",                              // two white kings
        "3kk3/8/8/8/8/8/8/4K3 b - -",
        "4k3/8/8/8/8/8/8/4R1K1 w - -",                             // black in check, white to move
        "4k3/8/8/8/8/8/3p4/4K3 b - -",                             // white in check, black to move
        "4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - -",                  // 17 white pieces
        "rnbqkbnr/pppppppp/n7/8/8/8/8/4K3 w - -",                  // 17 black pieces
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",                       // 9 white pawns
        "4k3/ppppppp1/7p/p7/8/8/8/4K3 w - -",                      // 9 black pawns
    };
    Position pos = LoadOrFail(KIWIPETE);
    // Three plies give the position a key history and reduced castling rights, so a loader that
    // writes some fields before it finds the fault is caught.
    PlayMoves(pos, "e1g1 a6e2 f3e2");
    Position before = Snapshot(pos);
    for (const char* fen : refused) {
        const char* message = nullptr;
        EXPECT_FALSE(LoadFen(pos, fen, &message)) << fen;
        EXPECT_NE(message, nullptr) << fen;
        if (message)
            EXPECT_GT(strlen(message), 0u) << fen;
        // Compares raw bytes, which is stricter than a field-by-field check: history entries and
        // padding must be untouched too.
        EXPECT_EQ(memcmp(&pos, &before, sizeof pos), 0) << fen;
        // Without a message pointer the text is refused just the same.
        EXPECT_FALSE(LoadFen(pos, fen)) << fen;
        EXPECT_EQ(memcmp(&pos, &before, sizeof pos), 0) << fen;
    }
}

// Every prefix of a FEN that stops before the end of the en-passant field
// is refused; every longer one loads the same position.
TEST_F(BoardTest, FenCutAnywhere) {
    const std::string fen = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
    // Length of the text up to and including "f6". A cut at this length is the shortest that
    // loads; one character less ends in "f" and is refused.
    const size_t four_fields = fen.find(" 0 3");
    Position whole = LoadOrFail(fen.c_str());
    ASSERT_EQ(whole.ep_square, F6);
    Position pos = LoadOrFail(START_FEN);
    Position before = Snapshot(pos);
    for (size_t n = 0; n <= fen.size(); n++) {
        std::string cut = fen.substr(0, n);
        const char* message = nullptr;
        bool loaded = LoadFen(pos, cut.c_str(), &message);
        if (n < four_fields) {
            EXPECT_FALSE(loaded) << "'" << cut << "'";
            EXPECT_NE(message, nullptr) << "'" << cut << "'";
            EXPECT_EQ(memcmp(&pos, &before, sizeof pos), 0) << "'" << cut << "'";
        } else {
            EXPECT_TRUE(loaded) << "'" << cut << "'";
            EXPECT_EQ(pos.key, whole.key) << "'" << cut << "'";
            // Puts the starting bytes back, so each longer text is loaded over the same state.
            memcpy(&pos, &before, sizeof pos);
        }
    }
}

// A load has a third outcome besides success and refusal: it returns true and still sets the
// message, when castling rights without their king or rook were struck off. With the white king on
// f1, K and Q go and 15 - 3 = 12 remain.
TEST_F(BoardTest, FenLoadedWithRemark) {
    struct Case {
        const char* fen;
        int castle_flags;
        bool remark;
    } cases[] = {
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15, false },
        // The white king is not on e1: both white rights go.
        { "r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 12, true },
        // No rook on h8, none on a1.
        { "r3k3/8/8/8/8/8/8/1R2K2R w KQkq -", 9, true },
        // A black rook on h1 does not back white's right.
        { "r3k2r/8/8/8/8/8/8/R3K2r w KQkq -", 14, true },
        { "4k3/8/8/8/8/8/8/4K3 w KQkq -", 0, true },
        // A dropped en-passant square is no remark.
        { "4k3/8/8/4P3/8/8/8/4K3 w - d6", 0, false },
        { "4k3/8/8/3pP3/8/8/8/4K3 b - d6", 0, false },
        { "4k3/8/8/3pP3/8/8/8/4K3 w - e6", 0, false },
    };
    for (const Case& c : cases) {
        Position pos;
        // The position has not been loaded before, so its bytes are indeterminate until this
        // clears them.
        memset(&pos, 0, sizeof pos);
        const char* message = nullptr;
        ASSERT_TRUE(LoadFen(pos, c.fen, &message)) << c.fen;
        EXPECT_EQ(pos.castle_flags, c.castle_flags) << c.fen;
        EXPECT_EQ(message != nullptr, c.remark) << c.fen;
        EXPECT_EQ(pos.ep_square, NO_SQUARE) << c.fen;
        EXPECT_TRUE(IsConsistent(pos)) << c.fen;
    }
}

// ---------------------------------------------------------------------------
// Make and unmake

TEST_F(BoardTest, DoubleStepFromStart) {
    Position pos = LoadOrFail(START_FEN);
    Position before = Snapshot(pos);
    UndoInfo undo;
    // Encoded by hand, so this test leans on neither the move generator nor the text parser.
    Move move = EncodeMove(E2, E4, MOVE_DOUBLE);
    MakeMove(pos, move, undo);
    // Black has no pawn on d4 or f4, so the double step leaves no en-passant square. That is also
    // why the key below equals the one loaded from the FEN.
    EXPECT_EQ(pos.ep_square, NO_SQUARE);
    EXPECT_EQ(pos.rule50, 0);
    EXPECT_EQ(pos.history_len, 1);
    // The history stores the key from before the move, not the one after it.
    EXPECT_EQ(pos.key_history[0], START_KEY);
    EXPECT_EQ(pos.key, E4_KEY);
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(pos.board[E4], PAWN * 2 + WHITE);
    EXPECT_EQ(pos.board[E2], EMPTY);
    EXPECT_TRUE(IsConsistent(pos));
    UnmakeMove(pos, move, undo);
    EXPECT_TRUE(SamePosition(pos, before));
}

TEST_F(BoardTest, DoubleStepNextToEnemyPawnSetsEnPassant) {
    Position pos = LoadOrFail(START_FEN);
    // Brings the white pawn to e5, beside the square where f7f5 will land. d7d5 came while that
    // pawn was still on e4, so no en-passant square is set yet.
    PlayMoves(pos, "e2e4 d7d5 e4e5");
    ASSERT_EQ(pos.ep_square, NO_SQUARE);
    Position before = Snapshot(pos);
    Move move = TextToMove(pos, "f7f5");
    // Makes sure the parser marked the move as a double step; with the plain kind, the checks
    // below would test something else.
    ASSERT_EQ(MoveKindOf(move), MOVE_DOUBLE);
    UndoInfo undo;
    MakeMove(pos, move, undo);
    EXPECT_EQ(pos.ep_square, F6);
    // The key kept up move by move must equal the one built from scratch by the loader, en-passant
    // part included.
    EXPECT_EQ(pos.key, LoadOrFail("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6").key);
    EXPECT_TRUE(IsConsistent(pos));
    UnmakeMove(pos, move, undo);
    EXPECT_TRUE(SamePosition(pos, before));

    // The next move clears the square and its key.
    MakeMove(pos, move, undo);
    UndoInfo undo2;
    Move knight = EncodeMove(G1, F3, MOVE_NORMAL);
    MakeMove(pos, knight, undo2);
    EXPECT_EQ(pos.ep_square, NO_SQUARE);
    EXPECT_TRUE(IsConsistent(pos));
}

TEST_F(BoardTest, Castling) {
    struct Case {
        const char* fen;
        Move move;
        int king_to, rook_from, rook_to, flags_after;
    } cases[] = {
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 20", CASTLE_E1G1, G1, H1, F1, 12 },
        { "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 20", CASTLE_E1C1, C1, A1, D1, 12 },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 20", CASTLE_E8G8, G8, H8, F8, 3 },
        { "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 20", CASTLE_E8C8, C8, A8, D8, 3 },
        { "r3k2r/8/8/8/8/8/8/R3K2R w Kk -", CASTLE_E1G1, G1, H1, F1, 4 },
        { "r3k2r/8/8/8/8/8/8/R3K2R b Qq -", CASTLE_E8C8, C8, A8, D8, 2 },
    };
    // The numbers match from + 64 * to + 4096 * kind: e1 is 4, g1 is 6, so 4 + 384 + 4096 = 4484,
    // and for e8g8 60 + 62 * 64 + 4096 = 8124.
    EXPECT_EQ(CASTLE_E1G1, 4484);
    EXPECT_EQ(CASTLE_E1C1, 4228);
    EXPECT_EQ(CASTLE_E8G8, 8124);
    EXPECT_EQ(CASTLE_E8C8, 7868);
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        // Set by hand because loading leaves the counter at 0. Castling is neither a capture nor a
        // pawn move, so it must go on to 8, and unmake must bring back 7.
        pos.rule50 = 7;
        Position before = Snapshot(pos);
        int us = pos.side;
        UndoInfo undo;
        MakeMove(pos, c.move, undo);
        EXPECT_EQ(pos.board[c.king_to], KING * 2 + us) << c.fen;
        EXPECT_EQ(pos.king_square[us], c.king_to) << c.fen;
        EXPECT_EQ(pos.board[c.rook_to], ROOK * 2 + us) << c.fen;
        EXPECT_EQ(pos.board[c.rook_from], EMPTY) << c.fen;
        EXPECT_EQ(pos.board[MoveFrom(c.move)], EMPTY) << c.fen;
        EXPECT_EQ(pos.castle_flags, c.flags_after) << c.fen;
        EXPECT_EQ(pos.rule50, 8) << c.fen;
        EXPECT_EQ(undo.captured, NO_PIECE) << c.fen;
        EXPECT_TRUE(IsConsistent(pos)) << c.fen;
        UnmakeMove(pos, c.move, undo);
        EXPECT_TRUE(SamePosition(pos, before)) << c.fen;
    }
}

// A move from or to a corner takes that corner's right only; a king move
// takes both of its side's.
TEST_F(BoardTest, CastlingRightsFallWithTheirPieces) {
    const char* white = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
    const char* black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";
    struct Case {
        const char* fen;
        const char* move;
        // Rights left of the starting 15. h1h8 touches two corners, so white's short right (1) and
        // black's (4) both go: 10. The knight move from g1 costs nothing: 15.
        int flags_after;
    } cases[] = {
        { white, "a1a5", 13 }, { white, "h1h5", 14 }, { white, "a1a8", 5 },
        { white, "h1h8", 10 }, { white, "e1e2", 12 }, { white, "e1d1", 12 },
        { black, "a8a5", 7 },  { black, "h8h5", 11 }, { black, "a8a1", 5 },
        { black, "h8h1", 10 }, { black, "e8f8", 3 },
        { "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq -", "g1f3", 15 },
        { "r3k2r/8/8/8/8/5q2/8/R3K2R b KQkq -", "f3h1", 14 },
    };
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        Position before = Snapshot(pos);
        Move move = TextToMove(pos, c.move);
        UndoInfo undo;
        MakeMove(pos, move, undo);
        EXPECT_EQ(pos.castle_flags, c.flags_after) << c.fen << " " << c.move;
        EXPECT_TRUE(IsConsistent(pos)) << c.fen << " " << c.move;
        UnmakeMove(pos, move, undo);
        EXPECT_TRUE(SamePosition(pos, before)) << c.fen << " " << c.move;
    }
}

TEST_F(BoardTest, EnPassantCapture) {
    struct Case {
        const char* fen;
        const char* move;
        // The captured pawn stands beside the mover's starting square, not on the target square.
        int victim;
    } cases[] = {
        { "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", F5 },
        { "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6", D5 },
        { "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 4 30", "e4d3", D4 },
    };
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        // A count above 0, so that the reset by a pawn move can be seen and unmake has something
        // to restore.
        pos.rule50 = 3;
        Position before = Snapshot(pos);
        int us = pos.side, them = us ^ 1;
        Move move = TextToMove(pos, c.move);
        ASSERT_EQ(MoveKindOf(move), MOVE_EP) << c.fen;
        UndoInfo undo;
        MakeMove(pos, move, undo);
        // The field speaks of the target square, which is empty in an en-passant capture. The
        // pawn's loss shows on the board and in the material.
        EXPECT_EQ(undo.captured, NO_PIECE) << c.fen;
        EXPECT_EQ(pos.board[c.victim], EMPTY) << c.fen;
        EXPECT_EQ(pos.board[MoveTo(move)], PAWN * 2 + us) << c.fen;
        EXPECT_EQ(pos.material[them], before.material[them] - 100) << c.fen;
        EXPECT_EQ(pos.material[us], before.material[us]) << c.fen;
        EXPECT_EQ(pos.rule50, 0) << c.fen;
        EXPECT_EQ(pos.ep_square, NO_SQUARE) << c.fen;
        EXPECT_TRUE(IsConsistent(pos)) << c.fen;
        UnmakeMove(pos, move, undo);
        EXPECT_TRUE(SamePosition(pos, before)) << c.fen;
    }
}

TEST_F(BoardTest, Promotions) {
    struct Case {
        const char* fen;
        const char* move;
        // The mover trades its pawn for the new piece: a queen brings 1000 - 100 = 900, a rook
        // 400, a knight or bishop 225. The victim column is minus the value of the piece taken, or
        // 0 for a plain push.
        int kind, mover_delta, victim_delta;
    } cases[] = {
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8q", MOVE_PROMO_Q, 900, -500 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7a8n", MOVE_PROMO_N, 225, -500 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8r", MOVE_PROMO_R, 400, 0 },
        { "r3k3/1P6/8/8/8/8/8/4K3 w - -", "b7b8b", MOVE_PROMO_B, 225, 0 },
        { "4k3/8/8/8/8/8/6p1/4K2R b K -", "g2h1q", MOVE_PROMO_Q, 900, -500 },
        { "4k3/8/8/8/8/8/6p1/4KN2 b - -", "g2f1n", MOVE_PROMO_N, 225, -325 },
    };
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        Position before = Snapshot(pos);
        int us = pos.side, them = us ^ 1;
        Move move = TextToMove(pos, c.move);
        ASSERT_EQ(MoveKindOf(move), c.kind) << c.move;
        UndoInfo undo;
        MakeMove(pos, move, undo);
        // The promotion kinds run in the order of the piece types with an offset of 3, so kind - 3
        // is the new type. Reordering either list breaks this.
        EXPECT_EQ(pos.board[MoveTo(move)], (c.kind - 3) * 2 + us) << c.move;
        EXPECT_EQ(pos.material[us] - before.material[us], c.mover_delta) << c.move;
        EXPECT_EQ(pos.material[them] - before.material[them], c.victim_delta) << c.move;
        EXPECT_EQ(pos.rule50, 0) << c.move;
        EXPECT_TRUE(IsConsistent(pos)) << c.move;
        UnmakeMove(pos, move, undo);
        EXPECT_TRUE(SamePosition(pos, before)) << c.move;
    }
    // Capturing the h1 rook removes white's right.
    Position pos = LoadOrFail("4k3/8/8/8/8/8/6p1/4K2R b K -");
    UndoInfo undo;
    MakeMove(pos, TextToMove(pos, "g2h1q"), undo);
    EXPECT_EQ(pos.castle_flags, 0);
}

TEST_F(BoardTest, NullMove) {
    Position pos = LoadOrFail("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    pos.rule50 = 9;
    Position before = Snapshot(pos);
    UndoInfo undo;
    MakeNullMove(pos, undo);
    EXPECT_EQ(pos.ep_square, NO_SQUARE);
    // The en-passant key of file f is XORed out first, then the whole key is inverted, as it is
    // whenever the other side gets the turn.
    EXPECT_EQ(pos.key, ~(before.key ^ zob_ep[F6 & 7]));
    // A null move sets the counter back to 0 instead of raising it to 10, and the undo must return
    // the 9 set above. The key history still grows by one entry.
    EXPECT_EQ(pos.rule50, 0);
    EXPECT_EQ(pos.side, BLACK);
    EXPECT_EQ(pos.history_len, before.history_len + 1);
    EXPECT_TRUE(IsConsistent(pos));
    UnmakeNullMove(pos, undo);
    EXPECT_TRUE(SamePosition(pos, before));
}

// Random games from varied positions, uniformly among the legal moves, with
// now and then a null move. After every make the position must recount to
// itself and reload from its own FEN to the same key; every make tried
// (the legality filter tries them all) must be undone bit for bit; at the
// end the whole game is taken back move by move.
TEST_F(BoardTest, RandomGamesKeepEveryInvariant) {
    const char* const fens[] = {
        START_FEN,
        KIWIPETE,
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N1P/1PP1QPP1/R4RK1 w - - 0 10",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
        "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - -",
    };
    // Eleven positions make 220 games and at most 66000 positions. history_len climbs by one each
    // ply, so key_history must have room for MAX_PLIES entries; keep that in mind before raising
    // the limit.
    const int GAMES_PER_FEN = 20, MAX_PLIES = 300;
    // The engine's output is fixed by the standard, and choices are drawn with % and not with a
    // library distribution, whose results may differ between implementations.
    std::mt19937 rng(12345);
    // specials counts the moves played by kind; the end of the test demands at least one of each
    // of the eight.
    long positions = 0, tried = 0, nulls = 0, specials[8] = { 0 };

    for (const char* fen : fens) {
        for (int game = 0; game < GAMES_PER_FEN; game++) {
            Position pos = LoadOrFail(fen);
            struct Frame {
                Move move;  // 0 for a null move
                UndoInfo undo;
                Position before;
            };
            std::vector<Frame> frames;
            // Each frame carries a whole Position, so reserving avoids copying them again as the
            // vector grows.
            frames.reserve(MAX_PLIES);
            for (int ply = 0; ply < MAX_PLIES; ply++) {
                positions++;
                ASSERT_TRUE(IsConsistent(pos)) << ToFen(pos);

                // IsAttacked against attack maps walked on the board array.
                for (int c = 0; c < 2; c++) {
                    // One walk over the board gives the answer for all 64 squares, which keeps
                    // this check affordable at every ply.
                    Bitboard map = AttackMapByWalking(pos, c);
                    for (int sq = 0; sq < 64; sq++)
                        ASSERT_EQ(IsAttacked(pos, sq, c), (int)((map >> sq) & 1))
                            << ToFen(pos) << " square " << sq << " by " << c;
                }

                // Every generated move is made, checked and taken back.
                Move list[MOVE_LIST_SIZE];
                // GenCaptures returns the end of what it wrote and GenQuiets carries on from
                // there, so the inner call has to run first and list holds captures, then quiets.
                Move* end = GenQuiets(pos, GenCaptures(pos, list));
                std::vector<Move> legal;
                Position here = Snapshot(pos);
                for (Move* m = list; m != end; m++) {
                    tried++;
                    UndoInfo undo;
                    MakeMove(pos, *m, undo);
                    ASSERT_TRUE(IsConsistent(pos)) << ToFen(here) << " " << MoveText(*m);
                    // MakeMove has already passed the turn, so pos.side ^ 1 is the side that just
                    // moved. If its king can be taken, the move was not legal and stays out of the
                    // list.
                    if (!InCheck(pos, pos.side ^ 1))
                        legal.push_back(*m);
                    UnmakeMove(pos, *m, undo);
                    ASSERT_TRUE(SamePosition(pos, here)) << ToFen(here) << " " << MoveText(*m);
                }
                // Checkmate or stalemate: the game ends early and the moves so far are still taken
                // back below.
                if (legal.empty())
                    break;

                Frame frame;
                frame.before = here;
                // About one ply in ten, and not while in check: passing then would leave a king
                // that can be taken, which no legal game reaches.
                bool null_move = rng() % 10 == 0 && !InCheck(pos, pos.side);
                if (null_move) {
                    nulls++;
                    frame.move = 0;
                    MakeNullMove(pos, frame.undo);
                    EXPECT_EQ(pos.key, ~(here.key ^ (here.ep_square == NO_SQUARE
                                                         ? 0
                                                         : zob_ep[here.ep_square & 7])));
                    EXPECT_EQ(pos.rule50, 0);
                    EXPECT_EQ(pos.ep_square, NO_SQUARE);
                    EXPECT_EQ(pos.history_len, here.history_len + 1);
                } else {
                    Move move = legal[rng() % legal.size()];
                    int from = MoveFrom(move), to = MoveTo(move), kind = MoveKindOf(move);
                    specials[kind]++;
                    frame.move = move;
                    MakeMove(pos, move, frame.undo);
                    std::string where = ToFen(here) + " " + MoveText(move);
                    EXPECT_EQ(pos.history_len, here.history_len + 1) << where;
                    // Entry history_len of the old position must now hold the old key.
                    EXPECT_EQ(pos.key_history[here.history_len], here.key) << where;
                    // En passant needs no case of its own: its target is empty, but the mover is a
                    // pawn. Castling counts as reversible.
                    bool reversible = here.board[from] >> 1 != PAWN && here.board[to] == EMPTY;
                    EXPECT_EQ(pos.rule50, reversible ? here.rule50 + 1 : 0) << where;
                    // A double step leaves an en-passant square exactly when
                    // an enemy pawn stands beside the pawn.
                    int ep = NO_SQUARE;
                    // to ^ 8 is the square jumped over, for both colours: e4 (28) gives e3 (20)
                    // and e5 (36) gives e6 (44). The mover's pawn attacks from there are the
                    // squares left and right of the advanced pawn, and pos.side is already the
                    // opponent.
                    if (kind == MOVE_DOUBLE
                        && (pawn_attacks[here.side][to ^ 8] & PiecesOf(pos, pos.side, PAWN)))
                        ep = to ^ 8;
                    EXPECT_EQ(pos.ep_square, ep) << where;
                    // The board alone, written out and read back, gives the key.
                    Position reloaded = LoadOrFail(ToFen(pos).c_str());
                    EXPECT_EQ(reloaded.key, pos.key) << where << " -> " << ToFen(pos);
                    EXPECT_EQ(reloaded.castle_flags, pos.castle_flags) << where;
                }
                ASSERT_TRUE(IsConsistent(pos)) << ToFen(here);
                frames.push_back(frame);
            }
            // Take the whole game back.
            while (!frames.empty()) {
                // Last move first: an UndoInfo fits only the position that stood right after its
                // own move.
                Frame& f = frames.back();
                // 0 cannot be mistaken for a real move, as it would mean a1 to a1.
                if (f.move == 0)
                    UnmakeNullMove(pos, f.undo);
                else
                    UnmakeMove(pos, f.move, f.undo);
                ASSERT_TRUE(SamePosition(pos, f.before))
                    << fen << " game " << game << " ply " << frames.size();
                frames.pop_back();
            }
        }
    }
    // The games must have exercised every kind of move.
    for (int kind = 0; kind < 8; kind++)
        EXPECT_GT(specials[kind], 0) << "kind " << kind;
    // With nulls drawn at random, this makes sure the null-move branch really ran.
    EXPECT_GT(nulls, 0);
    // RecordProperty puts the counts into the test report; it takes an int, and the limits on
    // games and plies keep both numbers well within range.
    RecordProperty("positions", (int)positions);
    RecordProperty("moves_tried", (int)tried);
}

// ---------------------------------------------------------------------------
// Attack queries

TEST_F(BoardTest, AttackQueries) {
    struct Case {
        const char* fen;
        const char* square;
        // by is the attacking colour. attacked is 1 also for a square held by a piece of that same
        // colour, as with the rook on a1 and its own pawn on a4: the query is about attack, not
        // about possible moves.
        int by, attacked;
    } cases[] = {
        { START_FEN, "e3", WHITE, 1 },
        { START_FEN, "e4", WHITE, 0 },
        { START_FEN, "f3", WHITE, 1 },
        { START_FEN, "e1", BLACK, 0 },
        { START_FEN, "f6", BLACK, 1 },
        // A pawn attacks diagonally, never straight ahead.
        { "4k3/8/8/8/4P3/8/8/4K3 w - -", "e5", WHITE, 0 },
        { "4k3/8/8/8/4P3/8/8/4K3 w - -", "d5", WHITE, 1 },
        { "4k3/8/8/8/4P3/8/8/4K3 w - -", "f5", WHITE, 1 },
        { "4k3/8/8/4p3/8/8/8/4K3 w - -", "d4", BLACK, 1 },
        { "4k3/8/8/4p3/8/8/8/4K3 w - -", "e4", BLACK, 0 },
        { "4k3/8/8/4p3/8/8/8/4K3 w - -", "d6", BLACK, 0 },
        // A rook's ray ends on the first piece of either colour.
        { "4k3/8/8/8/p7/8/8/R3K3 w - -", "a2", WHITE, 1 },
        { "4k3/8/8/8/p7/8/8/R3K3 w - -", "a3", WHITE, 1 },
        { "4k3/8/8/8/p7/8/8/R3K3 w - -", "a4", WHITE, 1 },
        { "4k3/8/8/8/p7/8/8/R3K3 w - -", "a5", WHITE, 0 },
        { "4k3/8/8/8/P7/8/8/R3K3 w - -", "a4", WHITE, 1 },
        { "4k3/8/8/8/P7/8/8/R3K3 w - -", "a5", WHITE, 0 },
        { "4k3/8/8/8/P7/8/8/R3K3 w - -", "b5", WHITE, 1 },
        // A pinned bishop still attacks.
        { "4k3/3b4/8/8/B7/8/8/4K3 w - -", "g4", BLACK, 1 },
        { "4k3/3b4/8/8/B7/8/8/4K3 w - -", "c8", BLACK, 1 },
        // The attacked side's own king blocks a ray.
        { "4k3/8/8/8/8/8/4K3/4r3 w - -", "e3", BLACK, 0 },
        { "4k3/8/8/8/8/8/4K3/4r3 w - -", "e2", BLACK, 1 },
    };
    for (const Case& c : cases) {
        Position pos = LoadOrFail(c.fen);
        EXPECT_EQ(IsAttacked(pos, Sq(c.square), c.by), c.attacked)
            << c.fen << " " << c.square << " by " << c.by;
    }
}

// The filter for legal moves asks InCheck after the move, so a king has to count as an attacker;
// otherwise kings could step next to each other. From e3 to e4 the king touches d5, and each side
// is then in check from the other.
TEST_F(BoardTest, KingMovedNextToKingIsInCheck) {
    Position pos = LoadOrFail("8/8/8/3k4/8/4K3/8/8 w - -");
    ASSERT_EQ(InCheck(pos, WHITE), 0);
    UndoInfo undo;
    MakeMove(pos, TextToMove(pos, "e3e4"), undo);
    EXPECT_EQ(InCheck(pos, WHITE), 1);
    EXPECT_EQ(InCheck(pos, BLACK), 1);
}

TEST_F(BoardTest, PieceAttacks) {
    // On an empty board d4 sees 14 squares along rank and file and 13 along the diagonals; the
    // queen has both, 27.
    EXPECT_EQ(PopCount(PieceAttacks(QUEEN, D4, 0)), 27);
    EXPECT_EQ(PopCount(PieceAttacks(ROOK, D4, 0)), 14);
    EXPECT_EQ(PopCount(PieceAttacks(BISHOP, D4, 0)), 13);
    // Every square is occupied, and the king still attacks its five neighbours: for king and
    // knight the occupancy is ignored, and own pieces are not taken out.
    EXPECT_EQ(PieceAttacks(KING, E1, ~0ULL), Squares({ "d1", "d2", "e2", "f2", "f1" }));
    std::mt19937_64 rng(5);
    for (int i = 0; i < 100; i++) {
        Bitboard occ = rng();
        EXPECT_EQ(PieceAttacks(KNIGHT, A1, occ), Squares({ "b3", "c2" }));
        // For sliding pieces the general function must pass the occupancy on unchanged and agree
        // with the direct lookups on any board.
        EXPECT_EQ(PieceAttacks(ROOK, D4, occ), RookAttacks(D4, occ));
        EXPECT_EQ(PieceAttacks(BISHOP, D4, occ), BishopAttacks(D4, occ));
        EXPECT_EQ(PieceAttacks(QUEEN, D4, occ), QueenAttacks(D4, occ));
    }
}

}  // namespace
