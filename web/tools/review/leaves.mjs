// SPDX-License-Identifier: GPL-3.0-or-later
// Why the review and Stockfish part on a ??: for each move where one of
// them gives ?? and the other does not (build/review-measure.json, written
// by measure.mjs), the position of the two around it that the engine
// misjudges most, and Stockfish 15.1's score (depth 16) of the end of the
// engine's line there. When Stockfish scores that end near the engine's
// score, the engine's line misses what Stockfish finds ("line": a tactic or
// a threat beyond it); when near its own score of the position, the engine
// plays out the line Stockfish would but values where it ends otherwise
// ("evaluation"). A move whose loss is within 0.03 of the ?? mark by
// Stockfish is counted as near the mark first.
//
//     node web/tools/review/measure.mjs && node web/tools/review/leaves.mjs
import fs from 'node:fs';
import path from 'node:path';
import { fenOf, legalMove, positionFromFen, whiteScore } from '../../src/game.js';
import { expected, judgeGame, KIND, LICHESS_SLOPE } from '../../src/review/judge.js';
import { HERE } from './games.mjs';
import { searchOnce, startUci } from './uci-process.mjs';

const repo = path.resolve(HERE, '..', '..', '..');
const games = JSON.parse(fs.readFileSync(path.join(repo, 'build', 'review-measure.json'), 'utf8'));
const pawns = (score) => (score.mate !== undefined ? `#${score.mate}` : (score.cp / 100).toFixed(2));
const e = (score) => expected(score, LICHESS_SLOPE);
const blunder = (j) => j.kind === KIND.blunder;
const uci = await startUci(['/usr/games/stockfish'], { Threads: 1, Hash: 64 });
const tally = {};
for (const g of games) {
  const ours = judgeGame(g.input, g.records, { confirmed: true });
  const theirs = judgeGame(g.input, g.stockfish, { slope: LICHESS_SLOPE, later: false });
  for (const [i, o] of ours.entries()) {
    const t = theirs[i];
    if (o.forced || blunder(o) === blunder(t)) continue;
    // The position of the two that the engine misjudges most, by Stockfish.
    const ks = [i, i + 1].filter((k) => !g.input.positions[k].record);
    const k = ks.sort((a, b) => Math.abs(e(g.records[b].score) - e(g.stockfish[b].score))
      - Math.abs(e(g.records[a].score) - e(g.stockfish[a].score)))[0];
    let why = 'near the mark';
    let leaf = '';
    if (Math.abs(t.loss - KIND.blunder.from) >= 0.03) {
      const pos = positionFromFen(g.input.positions[k].fen).pos;
      for (const u of g.records[k].pv) {
        const m = legalMove(pos, u);
        if (!m) break;
        pos.play(m);
      }
      const end = pos.isEnd() ? g.records[k].score : whiteScore(await searchOnce(uci, fenOf(pos), [], 'depth 16'), pos.turn);
      leaf = pawns(end);
      const eng = e(g.records[k].score);
      why = Math.abs(e(end) - eng) < Math.abs(e(end) - e(g.stockfish[k].score)) ? 'line' : 'evaluation';
    }
    const what = blunder(o) ? `?? (Stockfish ${t.kind ? t.kind.glyph : '-'})` : `missed ?? (page ${o.kind ? o.kind.glyph : '-'})`;
    tally[`${blunder(o) ? 'false' : 'missed'} ${why}`] = (tally[`${blunder(o) ? 'false' : 'missed'} ${why}`] || 0) + 1;
    console.log(`${g.name.slice(0, 30).padEnd(30)} ${String(o.ply).padStart(3)} ${o.san.padEnd(7)} ${what.padEnd(18)} `
      + `${k === i ? 'before' : 'after '} engine ${pawns(g.records[k].score)} Stockfish ${pawns(g.stockfish[k].score)}`
      + `${leaf ? `, the engine's line's end ${leaf}` : ''}: ${why}`);
  }
}
uci.quit();
console.log(tally);
