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
//     node web/tools/review/measure.mjs --budget 13/3000   (the walk's depth and movetime)
//     node web/tools/review/measure.mjs --engines 3 --jobs 2  (each review on 3 engine
//                                                           processes at the page's budget for 3)
//     node web/tools/review/measure.mjs --verify-all       (every doubtful move checked)
//     node web/tools/review/measure.mjs --set fit-review   (the review of fit-games.pgn's games)
//     node web/tools/review/measure.mjs --one-depth        (a ?? without the scores one
//                                                           depth shallower giving one too)
//     node web/tools/review/measure.mjs --own-eval         (the engine's own evaluation
//                                                           instead of the judging one)
//
// The moves the review and Stockfish part on are listed with both losses
// and both scores before and after (pawns from White's side); the records
// of both are kept in build/review-measure*.json.
//
// Stockfish's scores come from stockfish-d18.json (searched and added
// when missing); the engine's searches are kept in build/review-searches.json
// so that a second run of the same review searches nothing again (delete it
// after a change to the engine).
import fs from 'node:fs';
import path from 'node:path';
import { fenOf, whiteScore } from '../../src/game.js';
import { afterScore, judgeGame, LICHESS_SLOPE, reviewInput, terminalRecord } from '../../src/review/judge.js';
import { BUDGET, Review, VERIFY, budgetFor, verifyFor } from '../../src/review/driver.js';
import { engineAnalyse, uciGo } from '../../src/review/engine.js';
import { HERE, option, readGames, setFiles } from './games.mjs';
import { stockfishScores } from './stockfish.mjs';
import { startUci } from './uci-process.mjs';

const repo = path.resolve(HERE, '..', '..', '..');
const SET = option('--set', 'measure');
const FIT = SET === 'fit';
const JOBS = Number(option('--jobs', '3'));
const ENGINE = option('--engine', `${process.execPath} ${path.join(repo, 'dist', 'web', 'pelimora.mjs')}`).split(' ');
const CACHE = path.join(repo, 'build', 'review-searches.json');
// --engines N: the engine processes of each review, at the page's budgets
// for N (budgetFor, verifyFor); --jobs reviews run at once, each on N.
const ENGINES = Number(option('--engines', '1'));
const verify = option('--verify-ms') ? { ...verifyFor(ENGINES), movetime: Number(option('--verify-ms')) } : verifyFor(ENGINES);
// --budget 13/3000: the walk's depth and movetime (the page's budget for N by default).
const budget = option('--budget')
  ? { depth: Number(option('--budget').split('/')[0]), movetime: Number(option('--budget').split('/')[1]) } : budgetFor(ENGINES);
// --verify-all: every doubtful move checked deeper, the game's share not counted.
const VERIFY_ALL = process.argv.includes('--verify-all');
// --own-eval: the searches without the review's options (REVIEW_OPTIONS),
// with the engine's own evaluation; their records are kept apart.
const OWN_EVAL = process.argv.includes('--own-eval');
class CheckedAll extends Review {
  get verifyLimit() { return Infinity; }
}
// The kept records' file for the run: build/review-measure[-fit][-b13-3000][-6000][-all].json.
// --one-depth: a ?? stands without the scores one depth shallower (the
// records are the same).
const ONE_DEPTH = process.argv.includes('--one-depth');
const TAG = [SET === 'fit-review' && 'fit', ENGINES > 1 && `e${ENGINES}`, option('--budget') && `b${option('--budget').replace('/', '-')}`,
  option('--verify-ms'), VERIFY_ALL && 'all', OWN_EVAL && 'own'].filter(Boolean).join('-');

const cache = fs.existsSync(CACHE) ? JSON.parse(fs.readFileSync(CACHE, 'utf8')) : {};
const keep = () => {
  fs.mkdirSync(path.dirname(CACHE), { recursive: true });
  fs.writeFileSync(CACHE, JSON.stringify(cache));
};

// The engine's analyse() on one process, through the cache (a pool's
// searches, whose hash held other positions before, kept apart).
async function cachedAnalyse() {
  let live = null;
  const analyse = async (fen, budget = BUDGET) => {
    const key = `${fen}|${budget.depth}|${budget.movetime}${OWN_EVAL ? '' : '|judge'}${ENGINES > 1 ? `|e${ENGINES}` : ''}`;
    if (!cache[key]) {
      if (!live) {
        const uci = await startUci(ENGINE);
        live = { uci, analyse: engineAnalyse(OWN_EVAL ? uciGo(uci, []) : uciGo(uci)) };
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

const files = setFiles(SET);
const games = files.flatMap(readGames);
const inputs = games.map(({ game }) => reviewInput(game));
const scores = await stockfishScores(inputs.flatMap((input) => input.positions.filter((p) => !p.record).map((p) => p.fen)));

// JOBS at once, each on ENGINES engines of its own: work(item, engines),
// engines [{ analyse, stop }].
async function pool(items, work) {
  const queue = items.map((item, i) => [item, i]);
  const out = [];
  await Promise.all(Array.from({ length: JOBS }, async () => {
    const engines = await Promise.all(Array.from({ length: ENGINES }, cachedAnalyse));
    for (;;) {
      const next = queue.shift();
      if (!next) break;
      out[next[1]] = await work(next[0], engines);
      keep();
    }
    for (const engine of engines) engine.quit();
  }));
  return out;
}

if (FIT) {
  // Each position's score at the review's budget beside Stockfish's.
  const rows = await pool(inputs, async (input, [{ analyse }]) => {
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

const reviewed = await pool(inputs, async (input, engines) => {
  const review = new (VERIFY_ALL ? CheckedAll : Review)(input, {
    engines: engines.map(({ analyse }) => ({ analyse })), verify, budget,
  });
  await review.run();
  return review;
});

const tally = { ours: {}, theirs: {} };
const table = { bb: 0, ourBB: 0, theirBB: 0, mm: 0, ourM: 0, theirM: 0, falseBB: 0, judged: 0 };
const parted = [];
const mark = (j) => (j.kind ? j.kind.glyph : '');
// A score from White's side in pawns, or #n.
const pawns = (score) => (score.mate !== undefined ? `#${score.mate}` : (score.cp / 100).toFixed(2));
games.forEach((g, n) => {
  const input = inputs[n];
  const ours = ONE_DEPTH ? judgeGame(input, reviewed[n].records, { confirmed: true, twoDepths: false })
    : reviewed[n].judgements();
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
      const mine = reviewed[n].records;
      const sf = stockfishRecords(input, scores);
      parted.push(`${g.name.slice(0, 32).padEnd(32)} ${String(o.ply).padStart(3)} ${o.san.padEnd(7)} page ${(a || '-').padEnd(2)} `
        + `(${(o.loss * 100).toFixed(1)}${o.shownLater ? ' later' : ''}; ${pawns(mine[i].score)} to ${pawns(afterScore(mine[i], mine[i + 1]))}) `
        + `stockfish ${(b || '-').padEnd(2)} (${(t.loss * 100).toFixed(1)}; ${pawns(sf[i].score)} to ${pawns(sf[i + 1].score)})`);
    }
  });
});

// The records of both, for a look at the moves they part on.
fs.writeFileSync(path.join(repo, 'build', `review-measure${TAG ? `-${TAG}` : ''}.json`), JSON.stringify(games.map((g, n) => ({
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
