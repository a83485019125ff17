// SPDX-License-Identifier: GPL-3.0-or-later
// Fits the review's score-to-result curve to this engine's scores: the
// slope k for which 1 / (1 + exp(-k * cp)) of the engine's score at the
// review's budget comes nearest (least squares) to Stockfish's expected
// result for the same position, 1 / (1 + exp(-0.00368208 * cp)) of its
// score at depth 18 (lichess's curve, fitted to Stockfish's scale); both
// scores held within +-1000 as the review holds them. The positions are
// those of fit-games.pgn, in fit-data.json (measure.mjs --set fit makes
// it). Writes web/src/review/curve.js.
//
//     node web/tools/review/fit-curve.mjs [--check]   (--check: only says whether curve.js is the fit)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const CURVE_FILE = path.join(here, '..', '..', 'src', 'review', 'curve.js');
const LICHESS = 0.00368208;
const CAP = 1000;

const sigmoid = (k, cp) => 1 / (1 + Math.exp(-k * Math.max(-CAP, Math.min(CAP, cp))));

export function squaredError(k, positions) {
  let sum = 0;
  for (const [mine, theirs] of positions) sum += (sigmoid(k, mine) - sigmoid(LICHESS, theirs)) ** 2;
  return sum / positions.length;
}

// The least-squares slope, by golden-section search (the error has one
// minimum over the range), to six significant figures.
export function fitSlope(positions, lo = 0.0005, hi = 0.05) {
  const g = (Math.sqrt(5) - 1) / 2;
  let a = lo;
  let b = hi;
  for (let n = 0; n < 200 && b - a > 1e-12; n++) {
    const c = b - g * (b - a);
    const d = a + g * (b - a);
    if (squaredError(c, positions) < squaredError(d, positions)) b = d;
    else a = c;
  }
  return Number(((a + b) / 2).toPrecision(6));
}

export function readData() {
  return JSON.parse(fs.readFileSync(path.join(here, 'fit-data.json'), 'utf8'));
}

export function curveSource(slope, n) {
  return `// SPDX-License-Identifier: GPL-3.0-or-later
// Written by web/tools/review/fit-curve.mjs: the review's score-to-result
// curve, fitted to this engine's scores at the review's budget over ${n}
// positions of web/tools/review/fit-games.pgn. Do not edit by hand; run
// the script again (docs/web.md, "The review").
export const CURVE = { slope: ${slope} };
`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const { positions } = readData();
  const slope = fitSlope(positions);
  const text = curveSource(slope, positions.length);
  // The engine's score that Stockfish's pawn, three pawns match.
  const same = (cp) => (LICHESS * cp) / slope;
  console.log(`${positions.length} positions: slope ${slope} (lichess's ${LICHESS}); `
    + `root-mean-square error ${Math.sqrt(squaredError(slope, positions)).toFixed(4)} `
    + `(${Math.sqrt(squaredError(LICHESS, positions)).toFixed(4)} on lichess's curve); `
    + `Stockfish's +100 and +300 are the engine's +${same(100).toFixed(0)} and +${same(300).toFixed(0)}`);
  if (process.argv.includes('--check')) {
    const ok = fs.readFileSync(CURVE_FILE, 'utf8') === text;
    console.log(ok ? 'curve.js is the fit' : 'curve.js is not the fit: run the script again');
    process.exit(ok ? 0 : 1);
  }
  fs.writeFileSync(CURVE_FILE, text);
  console.log(`wrote ${path.relative(process.cwd(), CURVE_FILE)}`);
}
