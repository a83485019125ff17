// SPDX-License-Identifier: GPL-3.0-or-later
// What the measurement of measure.mjs can ask of a review: Stockfish 15.1
// at another depth judged as measure.mjs judges the page's review, against
// itself at depth 18 (both on lichess's curve and thresholds, its own best
// move unmarked, no deeper checks): the precision and recall of its ?? and
// of its ? or ??, and its ?? where depth 18 gives no mark.
//
//     node web/tools/review/ceiling.mjs 12          (every position of games.pgn and famous.pgn)
//     node web/tools/review/ceiling.mjs 22 --near   (only the positions of a move that loses
//                                                    0.04 or more at depth 18; the others keep it)
//     node web/tools/review/ceiling.mjs 14 --set fit  (the games of fit-games.pgn instead)
//     node web/tools/review/ceiling.mjs 14 --jobs 6   (Stockfish processes at once; 3 by default)
//
// The scores are kept in build/stockfish-d<depth>.json.
import fs from 'node:fs';
import path from 'node:path';
import { whiteScore } from '../../src/game.js';
import { judgeGame, LICHESS_SLOPE, reviewInput } from '../../src/review/judge.js';
import { HERE, option, readGames, setFiles } from './games.mjs';
import { loadScores } from './stockfish.mjs';
import { searchOnce, startUci } from './uci-process.mjs';

const depth = Number(process.argv[2]);
if (!(depth > 0)) throw new Error('usage: ceiling.mjs <depth> [--near] [--set fit] [--jobs N]');
const near = process.argv.includes('--near');
const FILES = setFiles(option('--set', 'measure'));
const JOBS = Number(option('--jobs', '3'));
const repo = path.resolve(HERE, '..', '..', '..');
const FILE = path.join(repo, 'build', `stockfish-d${depth}.json`);
const kept = fs.existsSync(FILE) ? JSON.parse(fs.readFileSync(FILE, 'utf8')) : {};
const d18 = loadScores();

const inputs = FILES.flatMap(readGames).map(({ game }) => reviewInput(game));
const records = (input, scores, d) => input.positions.map((p) => {
  if (p.record) return p.record;
  const s = scores[p.fen] || d18[p.fen];
  return { score: whiteScore(s, p.turn), best: s.best, pv: [s.best], depth: d };
});
const judge = (input, recs) => judgeGame(input, recs, { slope: LICHESS_SLOPE, later: false });

const wanted = new Set();
for (const input of inputs) {
  judge(input, records(input, {}, 18)).forEach((j, i) => {
    if (near && j.loss < 0.04) return;
    for (const k of [i, i + 1]) if (!input.positions[k].record) wanted.add(input.positions[k].fen);
  });
}
const todo = [...wanted].filter((f) => !kept[f]);
const store = () => {
  fs.mkdirSync(path.dirname(FILE), { recursive: true });
  fs.writeFileSync(FILE, JSON.stringify(kept));
};
await Promise.all(Array.from({ length: JOBS }, async () => {
  const uci = await startUci(['/usr/games/stockfish'], { Threads: 1, Hash: 64 });
  for (;;) {
    const fen = todo.shift();
    if (!fen) break;
    const r = await searchOnce(uci, fen, [], `depth ${depth}`);
    kept[fen] = r.mate !== undefined ? { mate: r.mate, best: r.bestmove } : { cp: r.cp, best: r.bestmove };
    if (todo.length % 50 === 0) store();
  }
  uci.quit();
}));
store();

const t = { bb: 0, ourBB: 0, theirBB: 0, mm: 0, ourM: 0, theirM: 0, falseBB: 0 };
const mark = (j) => (j.kind ? j.kind.glyph : '');
const bad = (m) => m === '?' || m === '??';
for (const input of inputs) {
  const theirs = judge(input, records(input, {}, 18));
  judge(input, records(input, kept, depth)).forEach((o, i) => {
    if (o.forced) return;
    const a = mark(o);
    const b = mark(theirs[i]);
    if (a === '??') t.ourBB++;
    if (b === '??') t.theirBB++;
    if (a === '??' && b === '??') t.bb++;
    if (a === '??' && !b) t.falseBB++;
    if (bad(a)) t.ourM++;
    if (bad(b)) t.theirM++;
    if (bad(a) && bad(b)) t.mm++;
  });
}
const pct = (a, b) => (b ? `${Math.round((100 * a) / b)} % (${a}/${b})` : '-');
console.log(`Stockfish at depth ${depth}${near ? ' (near moves only)' : ''} against depth 18, ${FILES.join(' and ')}:`);
console.log(`?? precision ${pct(t.bb, t.ourBB)}, recall ${pct(t.bb, t.theirBB)}; `
  + `? or ?? precision ${pct(t.mm, t.ourM)}, recall ${pct(t.mm, t.theirM)}; ?? where depth 18 gives no mark: ${t.falseBB}`);
