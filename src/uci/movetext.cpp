// SPDX-License-Identifier: GPL-3.0-or-later
// Move text.
#include "uci/movetext.h"

#include <string.h>

// Converts moves between coordinate words and packed numbers: from square in bits 0-5, to square
// in bits 6-11, promotion letter picked by bits 12-13. Squares count from a1 = 0 along each rank,
// so e2 is 12. A word's form is checked first, then the board supplies the move's kind; legality
// is not tested here.
static const char PROMOTION_LETTERS[] = "nbrq";

bool IsMoveText(const char* word) {
    // Tests stop at the first failure, so a short word is not read past its terminator.
    return word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8'
           && word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' && word[3] <= '8'
           && (word[4] == '\0' || word[5] == '\0');
}

Move TextToMove(const Position& pos, const char* word) {
    int from = (word[1] - '1') * 8 + (word[0] - 'a');
    int to = (word[3] - '1') * 8 + (word[2] - 'a');
    int type = pos.board[from] >> 1;
    int distance = to > from ? to - from : from - to;
    int kind = MOVE_NORMAL;
    if (type == KING) {
        // Plain king steps change the index by 1, 7, 8 or 9; e1g1 goes from 4 to 6.
        if (distance == 2)
            kind = MOVE_CASTLE;
    } else if (type == PAWN) {
        if (to == pos.ep_square)
            kind = MOVE_EP;
        else if (distance == 16)
            kind = MOVE_DOUBLE;
        else if (word[4] == 'n')
            kind = MOVE_PROMO_N;
        else if (word[4] == 'b')
            kind = MOVE_PROMO_B;
        else if (word[4] == 'r')
            kind = MOVE_PROMO_R;
        else if (word[4] == 'q')
            kind = MOVE_PROMO_Q;
    }
    return EncodeMove(from, to, kind);
}

void MoveToText(Move move, char* text) {
    text[0] = (char)('a' + (move & 7));
    text[1] = (char)('1' + ((move >> 3) & 7));
    text[2] = (char)('a' + ((move >> 6) & 7));
    text[3] = (char)('1' + ((move >> 9) & 7));
    if (IsPromotion(move)) {
        text[4] = PROMOTION_LETTERS[(move >> 12) & 3];
        text[5] = '\0';
    } else {
        text[4] = '\0';
    }
}

void PvToText(const Move* pv, char* text) {
    int n = 0;
    for (; *pv != 0; pv++) {
        MoveToText(*pv, text + n);
        n += (int)strlen(text + n);
        // Overwrites the terminator MoveToText left.
        text[n++] = ' ';
    }
    text[n] = '\0';
}
