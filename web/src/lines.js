// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's lines in an analysis (MultiPV): what the info lines say,
// kept best first, their moves in SAN, and the arrows they draw on the
// board. No DOM: Node runs it too.
//
//     lines = noteLine(lines, parseInfo(text), pos, count)
//     lines[0] = { multipv: 1, depth, score, pv: ['e2e4', ...], moves: [{ uci, san, number }] }
//     arrows(lines) -> chessground shapes
import { makeSanAndPlay } from 'chessops/san';
import { legalMove, whiteScore } from './game.js';
import { moveUci } from './keymove.js';

export const MAX_LINES = 5;

// The moves of a line, as far as they are legal from pos: { uci, san,
// number } with number the move number written before it ("12." before a
// white move, "12..." before the first move when black moves first, else '').
export function lineMoves(pos, ucis) {
  const p = pos.clone();
  const out = [];
  for (const uci of ucis) {
    const move = legalMove(p, uci);
    if (!move) break;
    let number = '';
    if (p.turn === 'white') number = `${p.fullmoves}.`;
    else if (!out.length) number = `${p.fullmoves}...`;
    const norm = moveUci(p, move);
    out.push({ uci: norm, san: makeSanAndPlay(p, move), number });
  }
  return out;
}

// The lines after an info line of a search of pos with `count` lines: a
// line with a depth, an exact score and moves takes the place of the line
// of its number (multipv, 1 when the engine leaves it out); other info
// lines (bounds, currmove, nps) leave them as they are. A line of a number
// above count is dropped. Returns a new array when anything changed.
export function noteLine(lines, info, pos, count = 1) {
  if (!info || info.depth === undefined || !info.pv || !info.pv.length || info.bound) return lines;
  const index = (info.multipv || 1) - 1;
  if (index < 0 || index >= count) return lines;
  const score = whiteScore(info, pos.turn);
  if (!score) return lines;
  const moves = lineMoves(pos, info.pv);
  if (!moves.length) return lines;
  const out = lines.slice(0, count);
  out[index] = { multipv: index + 1, depth: info.depth, score, pv: moves.map((m) => m.uci), moves };
  // A gap (line 3 before line 2 of a depth) stays empty, never undefined.
  for (let i = 0; i < out.length; i++) if (!out[i]) out[i] = null;
  return out;
}

// The first move of the best line as a clear arrow, of the second as a
// fainter one: chessground's auto shapes.
export function arrows(lines) {
  const shapes = [];
  const styles = [
    { brush: 'paleBlue' },
    { brush: 'paleGrey', modifiers: { lineWidth: 9 } },
  ];
  styles.forEach((style, i) => {
    const line = lines[i];
    if (!line || !line.pv.length) return;
    const uci = line.pv[0];
    const orig = uci.slice(0, 2);
    const dest = uci.slice(2, 4);
    // The second line's arrow is left out when it is the same move.
    if (shapes.some((s) => s.orig === orig && s.dest === dest)) return;
    shapes.push({ orig, dest, ...style });
  });
  return shapes;
}
