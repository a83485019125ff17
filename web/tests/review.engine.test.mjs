// SPDX-License-Identifier: GPL-3.0-or-later
// The review of games whose mistakes are known, by the real engine at the
// page's budget: each known blunder marked ?? with its refutation named,
// and the moves of a long forced line left unmarked.
//
//     node web/tests/review.engine.test.mjs [--engine 'node dist/web/pelimora.mjs']
//
// The engine is a UCI command line: by default the page's own module under
// Node (dist/web/pelimora.mjs, else web/engine/pelimora.mjs with
// dist/pelimora.wasm). Exits with 77 (skipped) when it has not been built.
import { describe, test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { Game, uciOf } from '../src/game.js';
import { Uci } from '../src/uci.js';
import { reviewInput } from '../src/review/judge.js';
import { Review } from '../src/review/driver.js';
import { engineAnalyse, uciGo } from '../src/review/engine.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');

function engineCommand() {
  const i = process.argv.indexOf('--engine');
  if (i > 0) return process.argv[i + 1].split(' ');
  const page = path.join(repo, 'dist', 'web', 'pelimora.mjs');
  if (fs.existsSync(page)) return [process.execPath, page];
  const wasm = path.join(repo, 'dist', 'pelimora.wasm');
  if (fs.existsSync(wasm)) return [process.execPath, path.join(repo, 'web', 'engine', 'pelimora.mjs'), wasm];
  return null;
}

const command = engineCommand();
if (!command || command.some((word) => path.isAbsolute(word) && !fs.existsSync(word))) {
  console.log('the engine has not been built (make web): skipped');
  process.exit(77);
}

const engines = [];
after(() => {
  for (const e of engines) e.quit();
});

async function startEngine() {
  const child = spawn(command[0], command.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
  const uci = new Uci((line) => child.stdin.write(`${line}\n`));
  readline.createInterface({ input: child.stdout }).on('line', (line) => uci.receive(line));
  const engine = { uci, quit: () => { child.stdin.end('quit\n'); } };
  engines.push(engine);
  await uci.init();
  await uci.newGame();
  return engine;
}

// A game from its PGN movetext, as the page's Game.
function gameOf(pgn) {
  const [parsed] = parsePgn(pgn);
  const pos = startingPosition(parsed.headers).unwrap();
  const game = new Game();
  for (const node of parsed.moves.mainline()) {
    const move = parseSan(pos, node.san);
    assert.ok(move, `${node.san} is legal`);
    game.play(uciOf(pos, move));
    pos.play(move);
  }
  return game;
}

async function review(pgn) {
  const game = gameOf(pgn);
  const { uci } = await startEngine();
  const r = new Review(reviewInput(game), { analyse: engineAnalyse(uciGo(uci)), stopAnalysis: () => uci.stop() });
  assert.equal(await r.run(), true);
  return r.judgements();
}

const marks = (judged) => judged.filter((j) => j.kind).map((j) => `${j.ply}:${j.san}${j.kind.glyph}`);

// ply and SAN of each blunder, the refutation's SAN.
const GAMES = [
  {
    name: 'the fool\'s mate: 2. g4?? allows Qh4#',
    pgn: '1. f3 e5 2. g4 Qh4#',
    blunders: [[3, 'g4', 'Qh4#']],
  },
  {
    name: 'the scholar\'s mate: 3...Nf6?? does not meet the one-move threat of Qxf7#',
    pgn: '1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7#',
    blunders: [[6, 'Nf6', 'Qxf7#']],
  },
  {
    name: 'a queen hung: 2...Qh4?? to the knight',
    pgn: '1. e4 e5 2. Nf3 Qh4 3. Nxh4',
    blunders: [[4, 'Qh4', 'Nxh4']],
  },
  {
    name: 'Ed. Lasker - Thomas, London 1912: 10...Qe7?? allows the king hunt from 11. Qxh7+',
    pgn: '1. d4 e6 2. Nf3 f5 3. Nc3 Nf6 4. Bg5 Be7 5. Bxf6 Bxf6 6. e4 fxe4 7. Nxe4 b6 8. Ne5 O-O '
      + '9. Bd3 Bb7 10. Qh5 Qe7 11. Qxh7+ Kxh7 12. Nxf6+ Kh6 13. Neg4+ Kg5 14. h4+ Kf4 15. g3+ Kf3 '
      + '16. Be2+ Kg2 17. Rh2+ Kg1 18. Kd2#',
    blunders: [[20, 'Qe7', 'Qxh7+']],
    // From 11. Qxh7+ to the mate, both sides' moves are forced or best.
    forcedFrom: 21,
  },
];

describe('games whose mistakes are known, by the engine at the page\'s budget', { concurrency: true }, () => {
  for (const g of GAMES) {
    test(g.name, { timeout: 300000 }, async () => {
      const judged = await review(g.pgn);
      const text = marks(judged).join(' ');
      for (const [ply, san, refutation] of g.blunders) {
        const j = judged[ply - 1];
        assert.equal(j.san, san);
        assert.equal(j.kind?.glyph, '??', `${san} is a blunder (marks: ${text})`);
        assert.equal(j.refutationSan, refutation, `the refutation of ${san}`);
        assert.notEqual(j.bestSan, san);
      }
      // No other blunder in these games.
      const known = new Set(g.blunders.map(([ply]) => ply));
      const others = judged.filter((j) => j.kind?.kind === 'blunder' && !known.has(j.ply));
      assert.deepEqual(others.map((j) => j.san), [], `no other blunder (marks: ${text})`);
      if (g.forcedFrom) {
        const line = judged.filter((j) => j.ply >= g.forcedFrom);
        assert.deepEqual(line.filter((j) => j.kind).map((j) => j.san), [], `the forced line is unmarked (marks: ${text})`);
        assert.ok(line.some((j) => j.forced), 'a king with one square is not judged');
      }
    });
  }
});

describe('a search of the review', () => {
  test('gives the score of each whole iteration by its depth, the last one its score', { timeout: 120000 }, async () => {
    const { uci } = await startEngine();
    const analyse = engineAnalyse(uciGo(uci));
    // The middle game after 1. e4 e5 2. Nf3 Nc6 3. Bb5, and a mate in 2.
    for (const fen of ['r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3', '6k1/5ppp/8/8/8/8/1Q3PPP/1R4K1 w - - 0 1']) {
      const r = await analyse(fen, { depth: 8, movetime: 60000 });
      assert.equal(r.depth, 8);
      assert.deepEqual(Object.keys(r.scores).map(Number), [1, 2, 3, 4, 5, 6, 7, 8], fen);
      assert.deepEqual(r.scores[8], r.mate !== undefined ? { mate: r.mate } : { cp: r.cp }, fen);
    }
  });
});
