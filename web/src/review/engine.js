// SPDX-License-Identifier: GPL-3.0-or-later
// The review's analyse(fen) on a search function: one search of the
// position at a budget (the review's, or its deeper check's), answered with the last whole iteration's info
// words and the bestmove, and the score of each whole iteration by its depth.
//
// go(fen, words, onInfo) searches the position with the words of a go
// command, hands on each info line (parseInfo's words) and resolves to
// { bestmove, cancelled }: Uci.go of uci.js, or the page's search.
import { ENGINE_DEFAULTS } from '../uci.js';
import { budgetWords, BUDGET } from './driver.js';

// The size of the engine's table for the review's searches, in MB: a
// search of two seconds overfills the engine's default of 8 MB, and with 64
// it goes about two thirds of a ply deeper (docs/web.md, "The table").
export const REVIEW_HASH_MB = 64;

// The engine's options for the review's searches: its judging evaluation,
// tuned to judge positions rather than to search fast (docs/web.md, "The
// judging evaluation"), and the larger table; the page's search sends the
// same (judging: true).
export const REVIEW_OPTIONS = [['Review Eval', 'true'], ['Hash', String(REVIEW_HASH_MB)]];

// The engine's defaults, which play and analysis search with.
export const OWN_OPTIONS = [['Review Eval', ENGINE_DEFAULTS['Review Eval']], ['Hash', ENGINE_DEFAULTS.Hash]];

export const uciGo = (uci, options = REVIEW_OPTIONS) => (fen, words, onInfo) => uci.go(fen, [], words, onInfo, options);

export function engineAnalyse(go, defaultBudget = BUDGET) {
  return async (fen, budget = defaultBudget) => {
    let last = null;
    // The score of each whole iteration, by its depth.
    const scores = {};
    const result = await go(fen, budgetWords(budget), (info) => {
      if (info.depth !== undefined && info.pv && info.pv.length && !info.bound
          && (!info.multipv || info.multipv === 1) && (info.cp !== undefined || info.mate !== undefined)) {
        last = info;
        scores[info.depth] = info.mate !== undefined ? { mate: info.mate } : { cp: info.cp };
      }
    });
    if (result.cancelled || !last) return { cancelled: true };
    const { depth, cp, mate, pv } = last;
    return { depth, cp, mate, pv, bestmove: result.bestmove, scores };
  };
}
