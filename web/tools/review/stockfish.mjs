// SPDX-License-Identifier: GPL-3.0-or-later
// Stockfish's scores of positions at depth 18, kept in stockfish-d18.json
// beside this script (FEN -> { cp | mate from the side to move, best }) so
// that the measuring scripts run again without it. Three searches at once.
//
//     node web/tools/review/stockfish.mjs games.pgn famous.pgn ...   (fills the file)
import fs from 'node:fs';
import path from 'node:path';
import { fenOf } from '../../src/game.js';
import { HERE, readGames } from './games.mjs';
import { startUci, searchOnce } from './uci-process.mjs';

const FILE = path.join(HERE, 'stockfish-d18.json');
export const DEPTH = 18;

export function loadScores() {
  return fs.existsSync(FILE) ? JSON.parse(fs.readFileSync(FILE, 'utf8')) : {};
}

function store(scores) {
  const sorted = Object.fromEntries(Object.keys(scores).sort().map((k) => [k, scores[k]]));
  fs.writeFileSync(FILE, `${JSON.stringify(sorted, null, 0).replace(/\},"/g, '},\n"')}\n`);
}

// The scores of fens, from the file or searched (and added to it).
export async function stockfishScores(fens, { command = ['/usr/games/stockfish'], jobs = 3 } = {}) {
  const scores = loadScores();
  const todo = [...new Set(fens)].filter((f) => !scores[f]);
  if (!todo.length) return scores;
  let done = 0;
  const worker = async () => {
    const uci = await startUci(command, { Threads: 1, Hash: 64 });
    for (;;) {
      const fen = todo.shift();
      if (!fen) break;
      const r = await searchOnce(uci, fen, [], `depth ${DEPTH}`);
      scores[fen] = r.mate !== undefined ? { mate: r.mate, best: r.bestmove } : { cp: r.cp, best: r.bestmove };
      if (++done % 50 === 0) {
        store(scores);
        console.error(`stockfish: ${done} positions`);
      }
    }
    uci.quit();
  };
  await Promise.all(Array.from({ length: jobs }, worker));
  store(scores);
  return scores;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const fens = [];
  for (const file of process.argv.slice(2)) {
    for (const { game } of readGames(file)) {
      // The game's last position too, unless it is over on the board.
      game.positions.forEach((pos) => { if (!pos.isEnd()) fens.push(fenOf(pos)); });
    }
  }
  await stockfishScores(fens);
  console.log(`${Object.keys(loadScores()).length} positions in stockfish-d18.json`);
}
