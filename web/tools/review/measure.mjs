// SPDX-License-Identifier: GPL-3.0-or-later
// The review measured against Stockfish: the games of games.pgn and
// famous.pgn reviewed by the page's own review (driver.js, judge.js) with
// the engine the page runs (its wasm under Node), and judged again from
// Stockfish 15.1's scores at depth 18 on lichess's curve and thresholds;
// prints the precision and recall of the page's ?? and of its ? or ??,
// its ?? where Stockfish gives no mark, and the moves they part on.
//
//     node web/tools/review/measure.mjs [--engine 'node dist/web/pelimora.mjs'] [--jobs 3]
//     node web/tools/review/measure.mjs --set fit   (writes fit-data.json for fit-curve.mjs)
//     node web/tools/review/measure.mjs --verify-ms 6000   (the deeper check given more time)
//
// Stockfish's scores come from stockfish-d18.json (searched and added
// when missing); the engine's searches are kept in build/review-searches.json
// so that a second run of the same review searches nothing again (delete it
// after a change to the engine).
import fs from 'node:fs';
import path from 'node:path';
import { fenOf, whiteScore } from '../../src/game.js';
import { judgeGame, LICHESS_SLOPE, reviewInput, terminalRecord } from '../../src/review/judge.js';
import { BUDGET, Review, VERIFY } from '../../src/review/driver.js';
import { engineAnalyse, uciGo } from '../../src/review/engine.js';
import { HERE, readGames } from './games.mjs';
import { stockfishScores } from './stockfish.mjs';
import { startUci } from './uci-process.mjs';

const repo = path.resolve(HERE, '..', '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const FIT = arg('--set', 'measure') === 'fit';
const JOBS = Number(arg('--jobs', '3'));
const ENGINE = arg('--engine', `${process.execPath} ${path.join(repo, 'dist', 'web', 'pelimora.mjs')}`).split(' ');
const CACHE = path.join(repo, 'build', 'review-searches.json');
const verify = arg('--verify-ms') ? { ...VERIFY, movetime: Number(arg('--verify-ms')) } : VERIFY;

const cache = fs.existsSync(CACHE) ? JSON.parse(fs.readFileSync(CACHE, 'utf8')) : {};
const keep = () => {
  fs.mkdirSync(path.dirname(CACHE), { recursive: true });
  fs.writeFileSync(CACHE, JSON.stringify(cache));
};

// The engine's analyse() on one process, through the cache.
async function cachedAnalyse() {
  let live = null;
  const analyse = async (fen, budget = BUDGET) => {
    const key = `${fen}|${budget.depth}|${budget.movetime}`;
    if (!cache[key]) {
      if (!live) {
        const uci = await startUci(ENGINE);
        live = { uci, analyse: engineAnalyse(uciGo(uci)) };
      }
      cache[key] = await live.analyse(fen, budget);
    }
    return cache[key];
  };
  return { analyse, quit: () => live && live.uci.quit() };
}

// Stockfish's records of a game's positions, for judgeGame on lichess's curve.
function stockfishRecords(input, scores) {
  return input.positions.map((p) => {
    if (p.record) return p.record;
    const s = scores[p.fen];
    return { score: whiteScore(s, p.turn), best: s.best, pv: [s.best], depth: 18 };
  });
}

const files = FIT ? ['fit-games.pgn'] : ['games.pgn', 'famous.pgn'];
const games = files.flatMap(readGames);
const inputs = games.map(({ game }) => reviewInput(game));
const scores = await stockfishScores(inputs.flatMap((input) => input.positions.filter((p) => !p.record).map((p) => p.fen)));

async function pool(items, work) {
  const queue = items.map((item, i) => [item, i]);
  const out = [];
  await Promise.all(Array.from({ length: JOBS }, async () => {
    const engine = await cachedAnalyse();
    for (;;) {
      const next = queue.shift();
      if (!next) break;
      out[next[1]] = await work(next[0], engine.analyse);
      keep();
    }
    engine.quit();
  }));
  return out;
}

if (FIT) {
  // Each position's score at the review's budget beside Stockfish's.
  const rows = await pool(inputs, async (input, analyse) => {
    const out = [];
    for (const p of input.positions) {
      if (p.record) continue;
      const r = await analyse(p.fen);
      const mine = whiteScore(r, p.turn);
      const theirs = whiteScore(scores[p.fen], p.turn);
      if (mine.cp === undefined || theirs.cp === undefined) continue;
      out.push([mine.cp, theirs.cp]);
    }
    return out;
  });
  const data = rows.flat();
  fs.writeFileSync(path.join(HERE, 'fit-data.json'), `${JSON.stringify({
    what: 'positions of fit-games.pgn: [the engine at the review\'s budget, Stockfish 15.1 at depth 18], centipawns from White\'s side',
    budget: BUDGET, positions: data,
  }).replace(/\],\[/g, '],\n[')}\n`);
  console.log(`${data.length} positions in fit-data.json`);
  process.exit(0);
}

const reviewed = await pool(inputs, async (input, analyse) => {
  const review = new Review(input, { analyse, verify });
  await review.run();
  return review;
});

const tally = { ours: {}, theirs: {} };
const table = { bb: 0, ourBB: 0, theirBB: 0, mm: 0, ourM: 0, theirM: 0, falseBB: 0, judged: 0 };
const parted = [];
const mark = (j) => (j.kind ? j.kind.glyph : '');
games.forEach((g, n) => {
  const input = inputs[n];
  const ours = reviewed[n].judgements();
  const theirs = judgeGame(input, stockfishRecords(input, scores), { slope: LICHESS_SLOPE, later: false });
  const summary = reviewed[n].summary();
  g.summary = summary;
  g.verified = reviewed[n].verified;
  ours.forEach((o, i) => {
    const t = theirs[i];
    if (o.forced) return;
    table.judged++;
    const a = mark(o);
    const b = mark(t);
    tally.ours[a] = (tally.ours[a] || 0) + 1;
    tally.theirs[b] = (tally.theirs[b] || 0) + 1;
    if (a === '??') table.ourBB++;
    if (b === '??') table.theirBB++;
    if (a === '??' && b === '??') table.bb++;
    if (a === '??' && !b) table.falseBB++;
    const bad = (m) => m === '?' || m === '??';
    if (bad(a)) table.ourM++;
    if (bad(b)) table.theirM++;
    if (bad(a) && bad(b)) table.mm++;
    if ((a === '??') !== (b === '??') || bad(a) !== bad(b)) {
      parted.push(`${g.name.padEnd(36)} ${String(o.ply).padStart(3)} ${o.san.padEnd(7)} page ${(a || '-').padEnd(2)} `
        + `(${(o.loss * 100).toFixed(1)}${o.shownLater ? ' later' : ''}) stockfish ${(b || '-').padEnd(2)} (${(t.loss * 100).toFixed(1)})`);
    }
  });
});

// The records of both, for a look at the moves they part on.
fs.writeFileSync(path.join(repo, 'build', `review-measure${arg('--verify-ms') ? `-${arg('--verify-ms')}` : ''}.json`), JSON.stringify(games.map((g, n) => ({
  name: g.name, input: inputs[n], records: reviewed[n].records, stockfish: stockfishRecords(inputs[n], scores),
}))));

const pct = (a, b) => (b ? `${Math.round((100 * a) / b)} % (${a}/${b})` : '-');
console.log(`${games.length} games, ${table.judged} judged moves`);
console.log('| | precision | recall |\n|---|---|---|');
console.log(`| ?? | ${pct(table.bb, table.ourBB)} | ${pct(table.bb, table.theirBB)} |`);
console.log(`| ? or ?? | ${pct(table.mm, table.ourM)} | ${pct(table.mm, table.theirM)} |`);
console.log(`?? where Stockfish gives no mark: ${table.falseBB}`);
console.log(`marks: page ${JSON.stringify(tally.ours)}, stockfish ${JSON.stringify(tally.theirs)}`);
for (const g of games) {
  const s = g.summary;
  console.log(`${g.name.padEnd(40)} accuracy ${s.white.accuracy} / ${s.black.accuracy}, checked ${g.verified}`);
}
console.log('\nthe moves they part on:');
for (const line of parted) console.log(line);
