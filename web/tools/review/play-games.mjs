// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the review's measuring games: the engine's levels against one
// another and against Stockfish at a set strength, each to its end (or
// 200 plies), and writes them as PGN to games.pgn beside this script.
// The curve's fitting games (fit-games.pgn) are another set, played with
// other move times (the levels' choices follow from the go command), so
// that the curve is not measured on the games it was fitted to.
//
//     node web/tools/review/play-games.mjs [--set fit] [--engine build/pelimora] [--stockfish /usr/games/stockfish]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Game } from '../../src/game.js';
import { option } from './games.mjs';
import { startUci, searchOnce } from './uci-process.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..', '..');
const ENGINE = option('--engine', path.join(repo, 'build', 'pelimora'));
const STOCKFISH = option('--stockfish', '/usr/games/stockfish');
const FIT = option('--set', 'measure') === 'fit';
const TIMES = FIT ? { level: 650, full: 250, stockfish: 250 } : { level: 700, full: 300, stockfish: 300 };

// A player: the engine at a level (UCI_Elo, or null for full strength), or
// Stockfish at a UCI_Elo.
const level = (elo) => ({ kind: 'pelimora', elo, name: elo ? `Pelimora ${elo}` : 'Pelimora' });
const sf = (elo) => ({ kind: 'stockfish', elo, name: `Stockfish ${elo}` });

export const MATCHES = [
  [level(1200), level(1600)], [level(1600), level(1200)], [level(1800), level(1400)],
  [level(1000), level(1800)], [level(null), level(1600)], [level(1600), level(1600)],
  [level(1400), sf(1500)], [sf(1600), level(1800)], [level(1200), sf(1350)], [level(null), sf(2000)],
];

async function player(p) {
  if (p.kind === 'pelimora') {
    const uci = await startUci([ENGINE], p.elo ? { UCI_LimitStrength: 'true', UCI_Elo: p.elo } : {});
    return { uci, words: `movetime ${p.elo ? TIMES.level : TIMES.full}` };
  }
  const uci = await startUci([STOCKFISH], { Threads: 1, Hash: 32, UCI_LimitStrength: 'true', UCI_Elo: p.elo });
  return { uci, words: `movetime ${TIMES.stockfish}` };
}

async function playGame(white, black, round) {
  const sides = { white: await player(white), black: await player(black) };
  const game = new Game();
  while (!game.outcome() && game.ply < 200) {
    const side = sides[game.turn];
    const r = await searchOnce(side.uci, game.startFen, game.moves.map((m) => m.uci), side.words);
    game.play(r.bestmove);
  }
  sides.white.uci.quit();
  sides.black.uci.quit();
  return game.pgn({ Event: FIT ? 'Review fitting games' : 'Review measuring games', Round: String(round), White: white.name, Black: black.name });
}

const MORE = [
  [level(1400), level(1800)], [level(1800), level(null)], [level(1000), level(1200)], [sf(1800), level(null)],
  [level(1600), sf(1700)], [level(null), level(1800)], [sf(1400), level(1200)], [level(1800), sf(2200)],
];
const out = [];
let round = 0;
const work = (FIT ? [...MATCHES, ...MORE] : MATCHES).map(([w, b]) => ({ w, b, round: ++round }));
// Three games at a time.
async function worker() {
  for (;;) {
    const job = work.shift();
    if (!job) return;
    const pgn = await playGame(job.w, job.b, job.round);
    out[job.round - 1] = pgn;
    console.log(`game ${job.round}: ${job.w.name} - ${job.b.name} done`);
  }
}
await Promise.all([worker(), worker(), worker()]);
fs.writeFileSync(path.join(here, FIT ? 'fit-games.pgn' : 'games.pgn'), out.join('\n'));
