// SPDX-License-Identifier: GPL-3.0-or-later
// The review's analyse(fen) on the page's UCI conversation (uci.js): one
// search of the position at the budget, answered with the last whole
// iteration's info words and the bestmove.
import { budgetWords, BUDGET } from './driver.js';

export function engineAnalyse(uci, budget = BUDGET, onInfo = () => {}) {
  const words = budgetWords(budget);
  return async (fen) => {
    let last = null;
    const result = await uci.go(fen, [], words, (info) => {
      if (info.depth !== undefined && info.pv && info.pv.length && !info.bound
          && (!info.multipv || info.multipv === 1) && (info.cp !== undefined || info.mate !== undefined)) {
        last = info;
      }
      onInfo(info);
    });
    if (result.cancelled || !last) return { cancelled: true };
    const { depth, cp, mate, pv } = last;
    return { depth, cp, mate, pv, bestmove: result.bestmove };
  };
}
