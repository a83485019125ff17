// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation bar's figures: white's share of the bar from a score from
// white's side ({ cp } or { mate }, as game.js's whiteScore gives it), and
// the words on it. No DOM: Node runs it too.
//
//     whiteShare({ cp: 0 }) === 0.5     // the middle
//     whiteShare({ mate: 3 }) === 1     // white mates: the whole bar
//     barLabel({ mate: -2 }) === '#-2'  // black mates in 2
import { scoreScale } from './game.js';

// 0 (black wins) to 1 (white wins): the graph's curve, so that the bar and
// the graph under the moves agree; +1.00 gives about 0.6, +5.00 about 0.88.
export function whiteShare(score) {
  if (!score) return 0.5;
  return (1 + scoreScale(score)) / 2;
}

// "+0.35", "-1.20", "0.00"; a mate as "#3" for white, "#-3" for black.
export function barLabel(score) {
  if (!score) return '';
  if (score.mate !== undefined) return `#${score.mate}`;
  const cp = score.cp;
  if (cp === 0) return '0.00';
  return (cp > 0 ? '+' : '-') + (Math.abs(cp) / 100).toFixed(Math.abs(cp) >= 1000 ? 1 : 2);
}
