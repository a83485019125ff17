// SPDX-License-Identifier: GPL-3.0-or-later
// The game review under Node, without the engine: the score-to-result
// curve, the marks at their edges, mates for either side, a forced move,
// the summaries, the walk through a game (progress, stop and resume, a
// saved review) and the PGN export read back by chessops.
//
//     node web/tests/review.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { parseComment, parsePgn } from 'chessops/pgn';
import { Game, positionFromFen } from '../src/game.js';
import {
  CURVE_SLOPE, LICHESS_SLOPE, afterScore, classify, deadDraw, expected, expectedFor, judgeGame, judgeMove, moveAccuracy,
  nextMarked, reasonOf, recordOf, reviewInput, summary, terminalRecord,
} from '../src/review/judge.js';
import {
  KEEP_GAMES, exercisesOf, judgeAnswer, keepFirst, practiceOrder, recordAnswer,
} from '../src/review/mistakes.js';
import { curveSource, fitSlope, readData, squaredError } from '../tools/review/fit-curve.mjs';
import {
  BUDGET, MAX_ENGINES, Review, VERIFY, budgetFor, enginesFor, verifyFor,
} from '../src/review/driver.js';
import { reviewPgn } from '../src/review/pgn.js';

const play = (game, line) => {
  for (const uci of line.split(' ')) game.play(uci);
  return game;
};

// The centipawns at which White's expected result is e.
const cpFor = (e) => Math.log(e / (1 - e)) / CURVE_SLOPE;

describe('the score-to-result curve', () => {
  test('level is half a point, and each side\'s share adds up to one', () => {
    assert.equal(expected({ cp: 0 }), 0.5);
    for (const cp of [1, 35, 100, 250, 999]) {
      assert.ok(Math.abs(expected({ cp }) + expected({ cp: -cp }) - 1) < 1e-12, `${cp}`);
      assert.ok(Math.abs(expectedFor({ cp }, 'black') - expected({ cp: -cp })) < 1e-12);
    }
  });

  test('lichess\'s curve, which the measuring scripts judge Stockfish on: a pawn, three, five; nothing beyond ten pawns', () => {
    const cases = [[100, 0.591], [300, 0.751], [500, 0.863], [-500, 0.137], [1000, 0.975]];
    for (const [cp, e] of cases) assert.equal(expected({ cp }, LICHESS_SLOPE).toFixed(3), e.toFixed(3), `${cp}`);
    assert.equal(expected({ cp: 5000 }), expected({ cp: 1000 }));
    assert.equal(expected({ cp: -31990 }), expected({ cp: -1000 }));
  });

  test('rises with the score', () => {
    let last = 0;
    for (let cp = -1200; cp <= 1200; cp += 10) {
      const e = expected({ cp });
      assert.ok(e >= last, `${cp}`);
      last = e;
    }
  });

  test('a mate is all or nothing, for either side', () => {
    assert.equal(expected({ mate: 3 }), 1);
    assert.equal(expected({ mate: -1 }), 0);
    assert.equal(expected({ mate: 0, winner: 'white' }), 1);
    assert.equal(expected({ mate: 0, winner: 'black' }), 0);
    assert.equal(expectedFor({ mate: -2 }, 'black'), 1);
  });
});

describe('the marks', () => {
  test('at their edges', () => {
    const cases = [
      [0, undefined], [0.049999, undefined], [0.05, 'inaccuracy'], [0.099999, 'inaccuracy'],
      [0.1, 'mistake'], [0.149999, 'mistake'], [0.15, 'blunder'], [0.5, 'blunder'], [1, 'blunder'],
    ];
    for (const [loss, kind] of cases) assert.equal(classify(loss)?.kind, kind, `${loss}`);
    // The sums that land on an edge stay on it.
    assert.equal(classify(0.5 - 0.35).kind, 'blunder');
    assert.equal(classify(0.3 - 0.2).kind, 'mistake');
  });

  test('glyphs and NAGs', () => {
    assert.deepEqual([0.07, 0.12, 0.3].map((loss) => [classify(loss).glyph, classify(loss).nag]),
      [['?!', 6], ['?', 2], ['??', 4]]);
  });
});

// A one-move game from fen, judged with the scores before and after the
// move (from White's side) and the engine's best move before it.
function judgeOne(fen, uci, before, after, best = 'a1a2') {
  const game = new Game(fen);
  game.play(uci);
  const input = reviewInput(game);
  const records = [
    { score: before, depth: 11, best, pv: [best] },
    input.positions[1].record || { score: after, depth: 11, best: undefined, pv: [] },
  ];
  return judgeMove(input, records, 0);
}

const OPEN = '4k3/8/8/8/8/8/8/R3K2R w - - 0 1';
const OPEN_BLACK = 'r3k2r/8/8/8/8/8/8/4K3 b - - 0 1';

describe('a move judged', () => {
  test('by the loss of expected result: 200 centipawns weigh less a rook up than level', () => {
    const level = judgeOne(OPEN, 'h1h2', { cp: 0 }, { cp: -200 });
    const ahead = judgeOne(OPEN, 'h1h2', { cp: 500 }, { cp: 300 });
    assert.equal(level.kind.kind, 'blunder');
    assert.equal(ahead.kind.kind, 'mistake');
    assert.ok(ahead.loss < level.loss);
    const far = judgeOne(OPEN, 'h1h2', { cp: 1500 }, { cp: 1100 });
    assert.equal(far.loss, 0, 'both beyond ten pawns');
  });

  test('at the edges of the marks, through the curve', () => {
    for (const [loss, kind] of [[0.0499, undefined], [0.0501, 'inaccuracy'], [0.0999, 'inaccuracy'],
      [0.1001, 'mistake'], [0.1499, 'mistake'], [0.1501, 'blunder']]) {
      const white = judgeOne(OPEN, 'h1h2', { cp: 0 }, { cp: cpFor(0.5 - loss) });
      assert.equal(white.kind?.kind, kind, `white loses ${loss}`);
      const black = judgeOne(OPEN_BLACK, 'h8h7', { cp: 0 }, { cp: -cpFor(0.5 - loss) });
      assert.equal(black.kind?.kind, kind, `black loses ${loss}`);
      assert.equal(black.mover, 'black');
    }
  });

  test('a move that gains, or the engine\'s own best move, is not marked', () => {
    assert.equal(judgeOne(OPEN, 'h1h2', { cp: -50 }, { cp: 80 }).loss, 0);
    const best = judgeOne(OPEN, 'h1h2', { cp: 0 }, { cp: -400 }, 'h1h2');
    assert.equal(best.kind, undefined);
    assert.equal(best.loss, 0);
  });

  test('mates on both sides', () => {
    const cases = [
      // fen, move, before, after (White's side), mark
      ['white lets a level game be mated', OPEN, 'h1h2', { cp: 0 }, { mate: -2 }, 'blunder'],
      ['black lets a level game be mated', OPEN_BLACK, 'h8h7', { cp: 20 }, { mate: 3 }, 'blunder'],
      ['white misses its mate and is level', OPEN, 'h1h2', { mate: 2 }, { cp: 0 }, 'blunder'],
      ['black misses its mate, still far ahead', OPEN_BLACK, 'h8h7', { mate: -2 }, { cp: -cpFor(0.88) }, 'mistake'],
      ['white mates more slowly', OPEN, 'h1h2', { mate: 2 }, { mate: 5 }, undefined],
      ['black is mated whatever it does', OPEN_BLACK, 'h8h7', { mate: 4 }, { mate: 1 }, undefined],
      ['white is mated sooner', OPEN, 'h1h2', { mate: -5 }, { mate: -1 }, undefined],
    ];
    for (const [name, fen, uci, before, after, kind] of cases) {
      assert.equal(judgeOne(fen, uci, before, after).kind?.kind, kind, name);
    }
  });

  test('a mate on the board is the mover\'s win, without the engine', () => {
    const game = play(new Game(), 'f2f3 e7e5 g2g4');
    const input = reviewInput(play(game, 'd8h4'));
    assert.deepEqual(input.positions[4].record.score, { mate: 0, winner: 'black' });
    assert.equal(input.positions[4].record.terminal, 'checkmate');
    const j = judgeMove(input, [null, null, null, { score: { mate: -1 }, best: 'd8h4', pv: ['d8h4'] }, input.positions[4].record], 3);
    assert.equal(j.loss, 0);
  });

  test('the only legal move is not judged, however much it loses', () => {
    // The king in check from the rook has one square.
    const j = judgeOne('7k/8/8/8/8/8/7P/r6K w - - 0 1', 'h1g2', { cp: 0 }, { cp: -900 }, 'h1h2');
    assert.equal(j.forced, true);
    assert.equal(j.kind, undefined);
    assert.equal(j.loss, 0);
    assert.equal(summary([j]).white.moves, 0, 'nor counted in the average');
  });
});

// Scholar's mate, with the scores an engine would give: 3...Nf6?? lets
// 4. Qxf7# in, where 3...g6 4. Qf3 Nf6 was level.
const SCHOLAR = 'e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7';
const SCHOLAR_ANALYSIS = [
  // score from the side to move, bestmove, the rest of the line
  [30, 'e2e4', 'e7e5'], [-30, 'e7e5', 'g1f3'], [30, 'g1f3', 'b8c6'], [-25, 'g8f6', 'd2d3'],
  [20, 'g1f3', 'g8f6'], [-10, 'g7g6', 'h5f3 g8f6'], [31999, 'h5f7', ''],
];

function scholar() {
  const game = play(new Game(), SCHOLAR);
  const input = reviewInput(game);
  const byFen = new Map(input.positions.slice(0, 7).map((p, i) => {
    const [cp, bestmove, rest] = SCHOLAR_ANALYSIS[i];
    return [p.fen, { depth: 11, cp, bestmove, pv: [bestmove, ...rest.split(' ').filter(Boolean)] }];
  }));
  return { game, input, byFen };
}

// An engine from a table: each analysis answers after a turn of the event
// loop, or when stopped, with what a stopped search says.
function fakeEngine(byFen) {
  const engine = { asked: [], budgets: [], pending: null };
  engine.analyse = (fen, budget = BUDGET) => new Promise((resolve) => {
    engine.asked.push(fen);
    engine.budgets.push(budget);
    const result = byFen.get(fen);
    assert.ok(result, `a position of the game: ${fen}`);
    const timer = setTimeout(() => {
      engine.pending = null;
      resolve(result);
    }, 1);
    engine.pending = () => {
      clearTimeout(timer);
      engine.pending = null;
      resolve({ ...result, depth: 3 });
    };
  });
  engine.stop = () => engine.pending && engine.pending();
  return engine;
}

describe('the walk through a game', () => {
  test('every position but the mate analysed in order, the moves judged as it goes', async () => {
    const { input, byFen } = scholar();
    const engine = fakeEngine(byFen);
    const seen = [];
    const review = new Review(input, {
      analyse: engine.analyse,
      stopAnalysis: engine.stop,
      onProgress: (r) => seen.push([r.analysed, r.judgements().length]),
    });
    assert.equal(review.total, 7, 'the mate on the board needs no engine');
    assert.equal(await review.run(), true);
    // Each position at the budget, in order; then the blunder's two
    // positions, before and after it, searched deeper.
    const fens = input.positions.map((p) => p.fen);
    assert.deepEqual(engine.asked, [...fens.slice(0, 7), fens[5], fens[6]]);
    assert.deepEqual(engine.budgets, [...Array(7).fill(BUDGET), VERIFY, VERIFY]);
    assert.deepEqual(seen.slice(0, 7), [[1, 0], [2, 1], [3, 2], [4, 3], [5, 4], [6, 5], [7, 7]]);
    assert.equal(review.verified, 2);
    assert.deepEqual(review.records.map((r) => Boolean(r.verified)), [false, false, false, false, false, true, true, false]);
    assert.ok(review.done);
    assert.equal(review.reachedShare(), 1);

    const judged = review.judgements();
    assert.deepEqual(judged.map((j) => j.kind?.glyph), [undefined, undefined, undefined, undefined, undefined, '??', undefined]);
    const blunder = judged[5];
    assert.equal(blunder.san, 'Nf6');
    assert.equal(blunder.bestSan, 'g6');
    assert.equal(blunder.line, '3... g6 4. Qf3 Nf6');
    assert.equal(blunder.refutationSan, 'Qxf7#');
    // Black's three moves: two that lose (almost) nothing, 100 each; 3...Nf6
    // loses 0.49 of a point, 103.1668 * exp(-0.04354 * 49) - 3.1669 = 9.1.
    const black = review.summary().black;
    assert.deepEqual({ ...black, accuracy: undefined }, { inaccuracy: 0, mistake: 0, blunder: 1, moves: 3, averageLoss: 16.3, accuracy: undefined });
    assert.ok(Math.abs(black.accuracy - (200 + moveAccuracy(judged[5].loss)) / 3) < 0.3, `${black.accuracy}`);
    assert.deepEqual(review.summary().white, { inaccuracy: 0, mistake: 0, blunder: 0, moves: 4, averageLoss: 0.4, accuracy: 98.3 });
    assert.equal(nextMarked(judged, 0).ply, 6);
    assert.equal(nextMarked(judged, 6), undefined);
    assert.equal(nextMarked(judged, 7, -1).ply, 6);
    assert.equal(nextMarked(judged, 0, 1, 'white'), undefined);
  });

  test('stopped, it keeps what it has, drops the search cut short, and resumes there', async () => {
    const { input, byFen } = scholar();
    const engine = fakeEngine(byFen);
    let review;
    review = new Review(input, {
      analyse: engine.analyse,
      stopAnalysis: engine.stop,
      onProgress: (r) => {
        if (r.analysed === 3) setTimeout(() => r.stop(), 0);
      },
    });
    assert.equal(await review.run(), false);
    assert.equal(review.analysed, 3);
    assert.equal(review.records[3], null, 'the stopped search\'s depth-3 answer is dropped');
    assert.equal(review.judgements().length, 2);
    assert.equal(await review.stop(), false, 'a stop when nothing runs');

    // Saved and given back, across a reload.
    const saved = JSON.parse(JSON.stringify(review));
    const again = fakeEngine(byFen);
    const resumed = new Review(input, { analyse: again.analyse, saved });
    assert.equal(resumed.analysed, 3);
    const first = resumed.run();
    assert.equal(resumed.run(), first, 'one walk at a time');
    assert.equal(await first, true);
    const fens = input.positions.map((p) => p.fen);
    assert.deepEqual(again.asked, [...fens.slice(3, 7), fens[5], fens[6]], 'only the rest analysed, then checked');
    assert.deepEqual(resumed.judgements().map((j) => j.kind?.kind), [undefined, undefined, undefined, undefined, undefined, 'blunder', undefined]);
  });

  test('a saved review of another game is not taken', () => {
    const { input } = scholar();
    const other = reviewInput(play(new Game(), 'e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7'.replace('b8c6', 'd7d6')));
    const saved = { game: 'x', records: input.positions.map(() => ({ score: { cp: 0 }, depth: 11, best: 'e2e4', pv: [] })) };
    assert.equal(new Review(input, { analyse: () => {}, saved }).analysed, 0);
    const fromScholar = new Review(input, { analyse: () => {} });
    fromScholar.records[0] = { score: { cp: 30 }, depth: 11, best: 'e2e4', pv: ['e2e4'] };
    assert.equal(new Review(other, { analyse: () => {}, saved: JSON.parse(JSON.stringify(fromScholar)) }).analysed, 0);
    assert.equal(new Review(input, { analyse: () => {}, saved: JSON.parse(JSON.stringify(fromScholar)) }).analysed, 1);
  });

  test('the positions short of the budget\'s depth are counted', async () => {
    const { input, byFen } = scholar();
    const shallow = new Map([...byFen].map(([fen, r], i) => [fen, { ...r, depth: i % 2 ? 11 : 9 }]));
    const review = new Review(input, { analyse: fakeEngine(shallow).analyse });
    await review.run();
    assert.equal(review.reachedShare(), 3 / 7);
  });

  test('a game drawn by repetition ends on a draw, not on the engine\'s score', () => {
    const input = reviewInput(play(new Game(), 'g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8'));
    assert.deepEqual(input.positions[8].record, { score: { cp: 0 }, terminal: 'threefold repetition', pv: [] });
    assert.equal(input.positions[7].record, undefined);
  });
});

// Engines whose searches end only when the test says: finish() answers an
// engine's search from the table, fail() makes its analyse() fail (the
// engine died), stop() answers as a stopped search does (short of the
// budget). log has [engine, position, deep] in the order handed out.
function heldEngines(count, input, byFen, log) {
  const index = new Map(input.positions.map((p, i) => [p.fen, i]));
  return Array.from({ length: count }, (_, k) => {
    const engine = { pending: null };
    engine.analyse = (fen, budget) => new Promise((resolve, reject) => {
      assert.equal(engine.pending, null, `engine ${k} is given one search at a time`);
      log.push([k, index.get(fen), budget === VERIFY || budget.depth > BUDGET.depth + 2]);
      engine.pending = { resolve, reject, result: byFen.get(fen) };
    });
    const end = (how) => {
      const p = engine.pending;
      assert.ok(p, `engine ${k} searches`);
      engine.pending = null;
      how(p);
    };
    engine.finish = () => end((p) => p.resolve(p.result));
    engine.fail = () => end((p) => p.reject(new Error('the engine stopped')));
    engine.stop = () => engine.pending && end((p) => p.resolve({ ...p.result, depth: 3 }));
    return engine;
  });
}

// Every step the review takes on what has just ended: after it, the
// engines are searching what they were handed.
const settle = () => new Promise((resolve) => setImmediate(resolve));

// Answers every search the engines are handed until the review's walk
// ends (or, at the most, 20 rounds of them).
async function finishWalk(review, engines) {
  for (let k = 0; k < 20 && review.running; k++) {
    await settle();
    for (const e of engines) if (e.pending) e.finish();
  }
}

// What each engine searches now: its position, or null.
const searching = (engines, log) => engines.map((e, k) => (e.pending ? log.filter(([x]) => x === k).at(-1)[1] : null));

describe('the walk on several engines', () => {
  test('the budgets by the machine\'s cores: one engine as before, a ply deeper for each further one and a second more up to two', () => {
    const cases = [
      // cores, engines, walk, deeper check
      [undefined, 1, BUDGET, VERIFY], [1, 1, BUDGET, VERIFY], [2, 1, BUDGET, VERIFY],
      [3, 2, { depth: 12, movetime: 2000 }, { depth: 17, movetime: 3000 }],
      [4, 3, { depth: 13, movetime: 2000 }, { depth: 18, movetime: 4500 }],
      [16, 3, { depth: 13, movetime: 2000 }, { depth: 18, movetime: 4500 }],
    ];
    for (const [cores, n, budget, verify] of cases) {
      assert.equal(enginesFor(cores), n, `${cores} cores`);
      assert.deepEqual(budgetFor(n), budget, `${n} engines`);
      assert.deepEqual(verifyFor(n), verify, `${n} engines`);
    }
    assert.equal(budgetFor(1), BUDGET, 'one engine: the budget itself');
    assert.equal(verifyFor(1), VERIFY);
    assert.deepEqual(budgetFor(MAX_ENGINES + 5), budgetFor(MAX_ENGINES));
    assert.deepEqual(budgetFor(0), BUDGET);
  });

  test('each position searched by one engine, handed out in order whichever ends first; the checks shared out', async () => {
    const { input, byFen } = scholar();
    const log = [];
    const engines = heldEngines(3, input, byFen, log);
    const seen = [];
    const review = new Review(input, { engines, onProgress: (r) => seen.push(r.judgements().length) });
    const done = review.run();
    await settle();
    assert.deepEqual(searching(engines, log), [0, 1, 2]);
    // The third ends first: it takes the next position; no move is judged
    // before the first position's search is over.
    engines[2].finish();
    await settle();
    assert.deepEqual(searching(engines, log), [0, 1, 3]);
    assert.deepEqual(seen, [0]);
    engines[0].finish();
    await settle();
    assert.deepEqual(seen, [0, 0], 'the first move waits for the position after it');
    assert.deepEqual(searching(engines, log), [4, 1, 3]);
    engines[1].finish();
    await settle();
    assert.deepEqual(searching(engines, log), [4, 5, 3]);
    assert.deepEqual(seen, [0, 0, 2], 'the moves judged from the first on');
    engines[1].finish();
    await settle();
    assert.deepEqual(searching(engines, log), [4, 6, 3]);
    // The walk's last positions under way: nothing to check yet.
    engines[1].finish();
    await settle();
    assert.deepEqual(searching(engines, log), [4, null, 3]);
    engines[2].finish();
    engines[0].finish();
    await settle();
    // The blunder's two positions checked at once by two engines.
    assert.deepEqual(searching(engines, log).filter((i) => i !== null).sort(), [5, 6]);
    for (const e of engines) if (e.pending) e.finish();
    assert.equal(await done, true);
    const walk = log.filter(([, , deep]) => !deep).map(([, i]) => i);
    assert.deepEqual(walk, [0, 1, 2, 3, 4, 5, 6], 'each position once, in order');
    assert.deepEqual(log.filter(([, , deep]) => deep).map(([, i]) => i).sort(), [5, 6]);
    assert.ok(review.records.every(Boolean));
    assert.equal(review.verified, 2);
    assert.ok(review.done);
    assert.deepEqual(review.judgements().map((j) => j.kind?.glyph), [undefined, undefined, undefined, undefined, undefined, '??', undefined]);
  });

  test('stopped with three searches under way, every one is stopped and dropped; resumed, they are done afresh', async () => {
    const { input, byFen } = scholar();
    const log = [];
    const engines = heldEngines(3, input, byFen, log);
    const review = new Review(input, { engines });
    const first = review.run();
    await settle();
    engines[0].finish();
    await settle();
    assert.deepEqual(searching(engines, log), [3, 1, 2]);
    assert.equal(await review.stop(), false);
    assert.equal(await first, false);
    assert.deepEqual(searching(engines, log), [null, null, null], 'every engine stopped');
    assert.deepEqual(review.records.map(Boolean), [true, false, false, false, false, false, false, true]);
    // Saved and resumed on two engines: the three stopped positions first.
    const saved = JSON.parse(JSON.stringify(review));
    const again = [];
    const two = heldEngines(2, input, byFen, again);
    const resumed = new Review(input, { engines: two, saved });
    const done = resumed.run();
    await finishWalk(resumed, two);
    assert.equal(await done, true);
    assert.deepEqual(again.filter(([, , deep]) => !deep).map(([, i]) => i), [1, 2, 3, 4, 5, 6]);
    assert.ok(resumed.done);
  });

  test('an engine that fails leaves its position to another; the walk fails only when none is left', async () => {
    const { input, byFen } = scholar();
    const log = [];
    const engines = heldEngines(2, input, byFen, log);
    const review = new Review(input, { engines });
    const done = review.run();
    await settle();
    engines[1].fail();
    await settle();
    assert.deepEqual(searching(engines, log), [0, null], 'the failed engine takes nothing more');
    engines[0].finish();
    await settle();
    assert.deepEqual(searching(engines, log), [1, null], 'its position searched again by the other');
    await finishWalk(review, [engines[0]]);
    assert.equal(await done, true);
    assert.deepEqual(log.filter(([k]) => k === 1).map(([, i]) => i), [1]);
    assert.ok(review.records.every(Boolean));

    // Both fail: the walk fails with the engine's words and keeps what it
    // has; resumed, it asks them again.
    const log2 = [];
    const both = heldEngines(2, input, byFen, log2);
    const failing = new Review(input, { engines: both });
    const run = failing.run();
    await settle();
    both[0].finish();
    await settle();
    both[0].fail();
    both[1].fail();
    await assert.rejects(run, /the engine stopped/);
    assert.deepEqual(failing.records.map(Boolean), [true, false, false, false, false, false, false, true]);
    const again = failing.run();
    await settle();
    assert.deepEqual(searching(both, log2), [1, 2]);
    await finishWalk(failing, both);
    assert.equal(await again, true);
  });

  test('an engine added while the walk runs takes the next position at once', async () => {
    const { input, byFen } = scholar();
    const log = [];
    const [own, extra] = heldEngines(2, input, byFen, log);
    const review = new Review(input, { engines: [own] });
    const done = review.run();
    await settle();
    review.addEngine(extra);
    await settle();
    assert.deepEqual(searching([own, extra], log), [0, 1]);
    await finishWalk(review, [own, extra]);
    assert.equal(await done, true);
    assert.deepEqual(log.filter(([, , deep]) => !deep).map(([, i]) => i), [0, 1, 2, 3, 4, 5, 6]);
    assert.ok(extra.pending === null && log.some(([k]) => k === 1));
    // It was the walk's alone: none runs now, and the next walk is the
    // review's own engine's.
    assert.equal(review.addEngine(extra), false);
    const again = new Review(input, { engines: [own] });
    const next = again.run();
    await settle();
    assert.equal(again.addEngine(extra), true);
    await again.stop();
    assert.equal(await next, false);
    assert.equal(again.addEngine(extra), false, 'nor once stopped');
    const resumed = again.run();
    await settle();
    assert.deepEqual(searching([own, extra], log), [0, null], 'a resumed walk without the engine that joined the last');
    own.stop();
    again.stop();
    await resumed;
  });
});

describe('the PGN of a review', () => {
  async function reviewed() {
    const { game, input, byFen } = scholar();
    const review = new Review(input, { analyse: fakeEngine(byFen).analyse });
    await review.run();
    return { game, input, review };
  }

  test('read back by chessops: the NAG, the better line as a variation, the scores', async () => {
    const { game, input, review } = await reviewed();
    const pgn = reviewPgn(game.pgn({ White: 'You', Black: 'Pelimora' }), input, review.records, review.judgements());
    const [back] = parsePgn(pgn);
    assert.equal(back.headers.get('Result'), '1-0');
    assert.equal(back.headers.get('White'), 'You');
    const nodes = [...back.moves.mainlineNodes()];
    assert.deepEqual(nodes.map((n) => n.data.san), ['e4', 'e5', 'Bc4', 'Nc6', 'Qh5', 'Nf6', 'Qxf7#']);
    assert.deepEqual(nodes.map((n) => n.data.nags || []), [[], [], [], [], [], [4], []]);
    const comments = nodes.map((n) => (n.data.comments || []).map(parseComment));
    // The score after each move, from White's side; none after the mate.
    assert.deepEqual(comments.map((c) => c.map((x) => x.evaluation)), [
      [{ pawns: 0.3, depth: 11 }], [{ pawns: 0.3, depth: 11 }], [{ pawns: 0.25, depth: 11 }],
      [{ pawns: 0.2, depth: 11 }], [{ pawns: 0.1, depth: 11 }], [{ mate: 1, depth: 11 }], []]);
    assert.equal(comments[5][0].text, 'Blunder: allows mate in 1. g6 was best.');
    assert.deepEqual(comments[5][0].shapes, [{ color: 'green', from: 54, to: 46 }]);
    // The variation beside 3...Nf6, with the score of its line.
    const qh5 = nodes[4];
    assert.equal(qh5.children.length, 2);
    const variation = [...qh5.children[1].mainlineNodes()].map((n) => n.data.san);
    assert.deepEqual([qh5.children[1].data.san, ...variation], ['g6', 'Qf3', 'Nf6']);
    assert.match(pgn, /3\. Qh5 \{ \[%eval 0\.10,11\] \} Nf6 \$4 \{ Blunder: allows mate in 1\. g6 was best\. \[%cal Gg7g6\] \[%eval #1,11\] \} \( 3\.\.\. g6 4\. Qf3 Nf6 \{ \[%eval 0\.10,11\] \} \) 4\. Qxf7# 1-0/);
  });

  test('an opened PGN keeps its comments and variations; a second export adds nothing twice', async () => {
    const { input, review } = await reviewed();
    const opened = '[Event "Club"]\n[White "A"]\n[Black "B"]\n[Result "1-0"]\n\n'
      + '1. e4 {King\'s pawn} e5 2. Bc4 (2. Nf3 Nc6) Nc6 3. Qh5 {[%eval 0.50]} Nf6?? 4. Qxf7# 1-0\n';
    const once = reviewPgn(opened, input, review.records, review.judgements());
    const twice = reviewPgn(once, input, review.records, review.judgements());
    assert.equal(twice, once);
    const [back] = parsePgn(once);
    assert.equal(back.headers.get('Event'), 'Club');
    const nodes = [...back.moves.mainlineNodes()];
    assert.equal(nodes[0].data.comments[0], 'King\'s pawn');
    assert.equal(nodes[1].children[1].data.san, 'Nf3', 'the PGN\'s own variation');
    assert.deepEqual(nodes[4].data.comments.map((c) => parseComment(c).evaluation), [{ pawns: 0.1, depth: 11 }],
      'the old score replaced');
    assert.deepEqual(nodes[5].data.nags, [4], '?? once');
    assert.equal(nodes[4].children.length, 2);
  });

  test('a PGN whose moves part from the game is annotated up to where they part', async () => {
    const { input, review } = await reviewed();
    const pgn = reviewPgn('1. e4 e5 2. Nf3 Nc6 *', input, review.records, review.judgements());
    const nodes = [...parsePgn(pgn)[0].moves.mainlineNodes()];
    assert.equal(nodes.length, 4);
    assert.ok(nodes[1].data.comments.length);
    assert.equal(nodes[2].data.comments, undefined);
  });
});

describe('the curve is the fitting script\'s', () => {
  test('its slope is the least-squares fit to the data kept beside the script, and curve.js its output', () => {
    const { positions } = readData();
    assert.ok(positions.length >= 500, `${positions.length} positions`);
    const slope = fitSlope(positions);
    assert.equal(CURVE_SLOPE, slope);
    assert.equal(fs.readFileSync(new URL('../src/review/curve.js', import.meta.url), 'utf8'),
      curveSource(slope, positions.length));
    // A least-squares minimum: a little either side fits worse.
    assert.ok(squaredError(slope * 0.95, positions) > squaredError(slope, positions));
    assert.ok(squaredError(slope * 1.05, positions) > squaredError(slope, positions));
  });

  test('the fit on made-up data whose scores are a third of Stockfish\'s is three times lichess\'s slope', () => {
    const positions = [];
    for (let cp = -900; cp <= 900; cp += 30) positions.push([cp / 3, cp]);
    assert.ok(Math.abs(fitSlope(positions) / (3 * LICHESS_SLOPE) - 1) < 0.001);
  });
});

describe('dead draws by material and lines that loop', () => {
  test('dead material scores 0 without the engine; material that can mate does not', () => {
    const cases = [
      // fen, dead
      ['8/8/4k3/8/8/3K4/8/8 w - - 0 1', true], // kings alone
      ['8/8/4k3/8/8/3KB3/8/8 w - - 0 1', true], // K+B v K
      ['8/8/4k3/8/8/3K4/6n1/8 b - - 0 1', true], // K v K+N
      ['8/8/4kb2/8/8/3KN3/8/8 w - - 0 1', true], // K+N v K+B
      ['8/8/4k1b1/8/8/3KB3/8/8 w - - 0 1', true], // bishops of opposite colours
      ['8/8/4kn2/8/8/3KN3/8/8 w - - 0 1', true], // K+N v K+N
      ['8/8/4k3/8/8/3KNN2/8/8 w - - 0 1', true], // K+N+N v K
      ['8/8/4k3/8/8/3KBN2/8/8 w - - 0 1', false], // K+B+N v K mates
      ['8/8/4k3/8/8/3KBB2/8/8 w - - 0 1', false], // two bishops mate
      ['8/8/4kn2/8/8/3KNN2/8/8 w - - 0 1', false], // two knights against a knight
      ['8/8/4k3/8/8/3K4/7R/8 w - - 0 1', false],
      ['8/8/4k3/8/8/3KN3/6p1/8 w - - 0 1', false], // a pawn can still queen
    ];
    for (const [fen, dead] of cases) {
      const { pos } = positionFromFen(fen);
      assert.equal(deadDraw(pos), dead, fen);
      const record = terminalRecord(pos);
      if (dead) assert.deepEqual(record.score, { cp: 0 }, fen);
      else assert.equal(record, undefined, fen);
    }
  });

  test('a move into a dead draw from a won ending is judged from 0 after it', () => {
    // Black, a bishop and a knight against a bishop, puts its knight where
    // the bishop takes it: bishops of opposite colours are left.
    const game = play(new Game('8/8/4kn2/2b5/8/3B4/8/4K3 b - - 0 1'), 'f6e4 d3e4');
    const input = reviewInput(game);
    assert.equal(input.positions[2].record.terminal, 'dead draw');
    const records = [
      { score: { cp: -400 }, depth: 11, best: 'e6d5', pv: ['e6d5'] },
      // The engine's score of the position after the move is its material;
      // its line takes the knight.
      recordOf({ depth: 11, cp: 330, pv: ['d3e4', 'e6e5', 'e4d3'], bestmove: 'd3e4' }, 'white', input.positions[1].fen),
      input.positions[2].record,
    ];
    assert.deepEqual(records[1].pv, ['d3e4']);
    const j = judgeMove(input, records, 0);
    assert.deepEqual(j.after, { cp: 0 });
    assert.equal(j.kind.kind, 'blunder');
    assert.equal(judgeMove(input, records, 1).loss, 0, 'nor does the capture gain');
  });

  test('a line that reaches a dead draw scores 0 and ends there', () => {
    // White takes the last pawn with the knight: K+N v K after it.
    const r = recordOf({ depth: 11, cp: 250, pv: ['e4f6', 'e8e7', 'f6h7', 'e7f7'], bestmove: 'e4f6' }, 'white',
      '4k3/8/5p2/8/4N3/8/8/4K3 w - - 0 1');
    assert.deepEqual(r.score, { cp: 0 });
    assert.deepEqual(r.pv, ['e4f6']);
    assert.equal(r.cut, 'dead draw');
    // A mate is left as it is.
    const mate = recordOf({ depth: 11, mate: 2, pv: ['a1a7', 'e8d8', 'a7a8'], bestmove: 'a1a7' }, 'white', OPEN);
    assert.deepEqual(mate.score, { mate: 2 });
  });

  test('a line that comes back to a position is cut before the move that repeats it', () => {
    const loop = ['e1d1', 'e8d8', 'd1e1', 'd8e8', 'e1d1', 'e8d8', 'd1e1', 'd8e8'];
    const r = recordOf({ depth: 11, cp: 500, pv: loop, bestmove: 'e1d1' }, 'white', OPEN);
    assert.deepEqual(r.pv, ['e1d1', 'e8d8', 'd1e1']);
    assert.equal(r.cut, 'repetition');
    assert.deepEqual(r.score, { cp: 500 }, 'the score stands');
    const straight = recordOf({ depth: 11, cp: 500, pv: ['a1a7', 'e8d8', 'a7b7'], bestmove: 'a1a7' }, 'white', OPEN);
    assert.deepEqual(straight.pv, ['a1a7', 'e8d8', 'a7b7']);
    assert.equal(straight.cut, undefined);
  });
});

describe('how a game ended decides whether its last position is scored', () => {
  test('drawn by a rule: 0; resigned, out of time or agreed: analysed like the others', () => {
    const moves = 'e2e4 e7e5 g1f3 b8c6';
    const cases = [
      ['resignation', { result: '0-1', winner: 'black', reason: 'resignation' }, false],
      ['resignation by black', { result: '1-0', winner: 'white', reason: 'resignation' }, false],
      ['time forfeit', { result: '1-0', winner: 'white', reason: 'time forfeit' }, false],
      ['a draw agreed', { result: '1/2-1/2', reason: 'agreement' }, false],
      ['a draw on time against too little material',
        { result: '1/2-1/2', reason: 'time forfeit against insufficient material' }, false],
    ];
    for (const [name, forfeit, scored] of cases) {
      const game = play(new Game(), moves);
      game.forfeit = forfeit;
      const last = reviewInput(game).positions[4];
      assert.equal(Boolean(last.record), scored, name);
    }
    const fifty = reviewInput(play(new Game('4k3/8/8/8/8/8/8/R3K3 w - - 99 80'), 'a1a2'));
    assert.deepEqual(fifty.positions[1].record, { score: { cp: 0 }, terminal: 'fifty-move rule', pv: [] });
  });
});

describe('accuracy', () => {
  test('lichess\'s formula on hand-worked drops', () => {
    // 103.1668 * exp(-0.04354 * drop) - 3.1669, the drop in points of %.
    const cases = [[0, 100], [0.01, 95.60], [0.04, 83.51], [0.1, 63.58], [0.3, 24.78], [1, 0]];
    for (const [loss, acc] of cases) assert.equal(moveAccuracy(loss).toFixed(2), acc.toFixed(2), `${loss}`);
  });

  test('a side\'s accuracy is the mean of its moves\', the only moves left out', () => {
    const j = (mover, loss, forced = false) => ({ mover, loss, forced, kind: classify(loss) });
    const sides = summary([j('white', 0), j('black', 0.04), j('white', 0.1), j('black', 0), j('white', 0.5, true)]);
    // White: (100 + 63.58) / 2; Black: (83.51 + 100) / 2.
    assert.equal(sides.white.accuracy, 81.8);
    assert.equal(sides.black.accuracy, 91.8);
    assert.equal(sides.white.moves, 2);
    assert.equal(sides.white.mistake, 1);
    assert.equal(summary([]).white.accuracy, 0);
  });
});

describe('why a move is bad, only where its lines show it', () => {
  const rec = (score, pv) => ({ score, depth: 11, best: pv[0], pv });
  const cases = [
    {
      name: 'the answer mates',
      fen: OPEN, mover: 'white', uci: 'h1h2',
      before: rec({ cp: 0 }, ['a1a2']), after: rec({ mate: -2 }, ['e8d8']),
      reason: 'allows mate in 2',
    },
    {
      name: 'the better line mated',
      fen: OPEN_BLACK, mover: 'black', uci: 'h8h7',
      before: rec({ mate: -3 }, ['a8a1']), after: rec({ cp: -200 }, ['e1d2']),
      reason: 'misses mate in 3',
    },
    {
      name: 'the knight goes to a square the queen takes, with check',
      fen: '3qk3/8/8/3N4/8/8/8/4K3 w - - 0 1', mover: 'white', uci: 'd5f6',
      before: rec({ cp: -600 }, ['d5c3', 'd8d4']), after: rec({ cp: -900 }, ['d8f6', 'e1d2', 'f6f4']),
      reason: 'loses the knight on f6',
    },
    {
      name: 'the queen could have been taken',
      fen: '4k3/8/8/8/7q/5N2/8/4K3 w - - 0 1', mover: 'white', uci: 'e1d2',
      before: rec({ cp: 600 }, ['f3h4', 'e8e7']), after: rec({ cp: -600 }, ['h4e4', 'd2c3']),
      reason: 'misses winning the queen',
    },
    {
      name: 'a knight traded for a knight is not lost',
      fen: '4k3/8/4p3/3n4/5N2/8/8/4K3 w - - 0 1', mover: 'white', uci: 'f4d5',
      before: rec({ cp: 0 }, ['e1e2', 'e8e7']), after: rec({ cp: -250 }, ['e6d5', 'e1d2', 'e8d7']),
      reason: undefined,
    },
    {
      name: 'a loss the lines show no capture or mate for',
      fen: OPEN, mover: 'white', uci: 'h1h2',
      before: rec({ cp: 120 }, ['e1g1', 'e8d7']), after: rec({ cp: -100 }, ['e8d7', 'a1a7', 'd7c6']),
      reason: undefined,
    },
    {
      name: 'a piece taken when the better line loses it too',
      fen: '3qk3/8/8/3N4/8/8/8/4K3 w - - 0 1', mover: 'white', uci: 'd5f6',
      before: rec({ cp: -600 }, ['d5b6', 'd8b6', 'e1d2']), after: rec({ cp: -900 }, ['d8f6', 'e1d2', 'f6f4']),
      reason: undefined,
    },
  ];
  test('each kind, and none where nothing is plain', () => {
    for (const c of cases) {
      const { pos } = positionFromFen(c.fen);
      assert.equal(reasonOf(c.mover, pos, c.uci, c.before, c.after), c.reason, c.name);
    }
  });

  test('a marked move carries its reason; an inaccuracy none', async () => {
    const { input, byFen } = scholar();
    const review = new Review(input, { analyse: fakeEngine(byFen).analyse });
    await review.run();
    assert.equal(review.judgements()[5].reason, 'allows mate in 1');
    const small = judgeOne(OPEN, 'h1h2', { cp: 0 }, { cp: cpFor(0.5 - 0.07) });
    assert.equal(small.kind.kind, 'inaccuracy');
    assert.equal(small.reason, undefined);
  });
});

// Kasparov - Topalov, Wijk aan Zee 1999, to 29. Ra7: the engine's scores
// at the review's budget from 23...Qd6 on (White's side, best move), as the
// engine gives them. At depth 11 it does not see 25. Re7+ through and
// scores it 2.3 pawns worse than 25. Qxd4; but Black then plays the
// engine's own best reply every time, and after 28...Qxd5 White stands
// level again.
const KT = 'e2e4 d7d6 d2d4 g8f6 b1c3 g7g6 c1e3 f8g7 d1d2 c7c6 f2f3 b7b5 g1e2 b8d7 e3h6 g7h6 d2h6 c8b7 a2a3 e7e5 '
  + 'e1c1 d8e7 c1b1 a7a6 e2c1 e8c8 c1b3 e5d4 d1d4 c6c5 d4d1 d7b6 g2g3 c8b8 b3a5 b7a8 f1h3 d6d5 h6f4 b8a7 h1e1 d5d4 '
  + 'c3d5 b6d5 e4d5 e7d6 d1d4 c5d4 e1e7 a7b6 f4d4 b6a5 b2b4 a5a4 d4c3 d6d5 e7a7';
const KT_SCORES = [
  // position, White's score, best move there
  [46, -38, 'a5c6'], [47, -107, 'c5d4'], [48, -107, 'f4d4'], [49, -336, 'a7b6'], [50, -336, 'f4d4'],
  [51, -336, 'b6a5'], [52, -327, 'd4c3'], [53, -393, 'a5a4'], [54, -386, 'd4c3'], [55, -386, 'd6d5'],
  [56, 0, 'c3c7'],
];

describe('a mark the game\'s later positions contradict', () => {
  function kt() {
    const input = reviewInput(play(new Game(), KT));
    const records = input.positions.map(() => null);
    for (const [i, cp, best] of KT_SCORES) records[i] = { score: { cp }, depth: 11, best, pv: [best] };
    return { input, records };
  }

  test('25. Re7+ is no mistake: Black\'s best replies let White stand level by move 29', () => {
    const { input, records } = kt();
    assert.equal(input.moves[48].uci, 'e1e7');
    const alone = judgeMove(input, records, 48, { later: false });
    assert.equal(alone.kind.kind, 'blunder', 'the score after the move alone says a blunder');
    const j = judgeMove(input, records, 48);
    assert.equal(j.kind, undefined);
    assert.equal(j.loss, 0);
    assert.equal(j.shownLater, true);
  });

  test('a reply that is not the engine\'s best proves nothing', () => {
    const { input, records } = kt();
    records[49] = { ...records[49], best: 'a7b8' };
    assert.equal(judgeMove(input, records, 48).kind.kind, 'blunder');
    // Nor do positions beyond the plies looked at.
    const late = kt();
    late.records[56] = { score: { cp: -380 }, depth: 11, best: 'c3c7', pv: ['c3c7'] };
    assert.equal(judgeMove(late.input, late.records, 48).kind.kind, 'blunder');
  });
});

describe('the deeper check', () => {
  // 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6: at the review's budget the engine
  // scores 3...a6 as losing four pawns; the deeper search finds it sound.
  // 2...Nc6 is scored as losing three at either depth (and 3. Bb5, which
  // is not the engine's 3. Nxe5, as giving them back).
  const LINE = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6';
  const SHALLOW = [[30, 'e2e4'], [-30, 'e7e5'], [30, 'g1f3'], [-30, 'd7d6'], [330, 'f3e5'], [-30, 'g8f6'], [400, 'b5c6']];
  const DEEP = { 5: [-25, 'a7a6'], 6: [25, 'b5a4'], 3: [-30, 'd7d6'], 4: [330, 'f3e5'] };

  function engineFor(input) {
    const asked = [];
    const analyse = async (fen, budget = BUDGET) => {
      const i = input.positions.findIndex((p) => p.fen === fen);
      asked.push([i, budget === VERIFY ? 'deep' : 'budget']);
      const [cp, bestmove] = budget === VERIFY && DEEP[i] ? DEEP[i] : SHALLOW[i];
      return { depth: budget === VERIFY ? 14 : 11, cp, bestmove, pv: [bestmove] };
    };
    return { analyse, asked };
  }

  test('a mark the deeper search does not bear out goes, one it does stays', async () => {
    const input = reviewInput(play(new Game(), LINE));
    const engine = engineFor(input);
    const review = new Review(input, { analyse: engine.analyse });
    await review.run();
    const judged = review.judgements();
    assert.equal(judged[5].kind, undefined, '3...a6 is sound');
    assert.equal(judged[3].kind.kind, 'blunder', '2...Nc6 is still scored as losing three pawns');
    const deep = engine.asked.filter(([, b]) => b === 'deep').map(([i]) => i).sort((a, b) => a - b);
    // Before and after each doubtful move; the one after 3...a6 is not
    // needed once the deeper search finds 3...a6 the best move.
    assert.deepEqual(deep, [3, 4, 5]);
    assert.ok(review.done);
  });

  test('no more deeper searches than the game\'s share, the most doubtful first', async () => {
    const input = reviewInput(play(new Game(), LINE));
    const engine = engineFor(input);
    const review = new Review(input, { analyse: engine.analyse, verifyMax: 2 });
    await review.run();
    assert.equal(review.verifyLimit, 2);
    // 3...a6's position first (its loss the largest), then the one after
    // 2...Nc6, which 3. Bb5's doubt shares.
    assert.deepEqual(engine.asked.filter(([, b]) => b === 'deep').map(([i]) => i), [5, 4]);
    assert.equal(review.judgements()[5].kind, undefined);
    assert.ok(review.done);
    // A third of the plies: 19 for the 57 of the game below.
    assert.equal(new Review(reviewInput(play(new Game(), KT)), { analyse: engine.analyse }).verifyLimit, 19);
  });
});

describe('a loss from two scores that look as far ahead', () => {
  // The position after a move is scored at the depth the search before it
  // gave the move's reply: one less than its own.
  const before = { score: { cp: 0 }, depth: 11 };
  const cases = [
    ['the depth one less than before\'s', { score: { cp: -300 }, depth: 11, byDepth: { 9: { cp: -20 }, 10: { cp: -40 }, 11: { cp: -300 } } }, { cp: -40 }],
    ['that depth not reached: its last', { score: { cp: -300 }, depth: 9, byDepth: { 8: { cp: -40 }, 9: { cp: -300 } } }, { cp: -300 }],
    ['no scores by depth (a saved review, a position on the board)', { score: { cp: -300 }, depth: 11 }, { cp: -300 }],
    ['a line cut at a dead draw keeps its 0', { score: { cp: 0 }, depth: 11, cut: 'dead draw', byDepth: { 10: { cp: -380 }, 11: { cp: -380 } } }, { cp: 0 }],
    ['a mate at that depth', { score: { cp: -900 }, depth: 11, byDepth: { 10: { mate: -4 }, 11: { cp: -900 } } }, { mate: -4 }],
  ];
  for (const [name, after, score] of cases) {
    test(name, () => assert.deepEqual(afterScore(before, after), score));
  }

  test('the move is judged on it: a drop at the deeper horizon alone is no blunder', () => {
    const game = new Game(OPEN);
    game.play('h1h2');
    const input = reviewInput(game);
    const after = { score: { cp: -300 }, depth: 11, pv: [], byDepth: { 10: { cp: -20 }, 11: { cp: -300 } } };
    const j = judgeMove(input, [{ ...before, best: 'a1a2', pv: ['a1a2'] }, after], 0);
    assert.equal(j.kind, undefined);
    assert.deepEqual(j.after, { cp: -300 }, 'the score shown is the last');
    const deeper = judgeMove(input, [{ ...before, depth: 12, best: 'a1a2', pv: ['a1a2'] }, after], 0);
    assert.equal(deeper.kind.kind, 'blunder');
  });

  test('the scores by depth are kept from White\'s side, a mate as a mate', () => {
    const r = recordOf({
      depth: 3, cp: 40, pv: ['h8h7'], bestmove: 'h8h7', scores: { 1: { cp: 10 }, 2: { mate: 3 }, 3: { cp: 40 } },
    }, 'black', OPEN_BLACK);
    assert.deepEqual(r.byDepth, { 1: { cp: -10 }, 2: { mate: -3 }, 3: { cp: -40 } });
    assert.deepEqual(r.score, { cp: -40 });
  });
});

describe('a blunder stands once the deeper check confirms it', () => {
  // Rh2 from a level position: a loss of a blunder's size on every line.
  const judged = (before, after) => {
    const game = new Game(OPEN);
    game.play('h1h2');
    const input = reviewInput(game);
    const records = [{ depth: 11, best: 'a1a2', pv: ['a1a2'], ...before }, { depth: 11, pv: [], ...after }];
    const j = judgeMove(input, records, 0, { confirmed: true });
    assert.equal(judgeMove(input, records, 0).kind.kind, 'blunder', 'without the rule');
    return j.kind.kind;
  };
  const cases = [
    ['both positions searched deeper', { score: { cp: 0 }, verified: true }, { score: { cp: -300 }, verified: true }, 'blunder'],
    ['the one before only', { score: { cp: 0 }, verified: true }, { score: { cp: -300 } }, 'mistake'],
    ['the one after only', { score: { cp: 0 } }, { score: { cp: -300 }, verified: true }, 'mistake'],
    ['neither', { score: { cp: 0 } }, { score: { cp: -300 } }, 'mistake'],
    ['a mate found after it, the one before searched deeper', { score: { cp: 0 }, verified: true }, { score: { mate: -2 } }, 'blunder'],
    ['a mate found after it, the one before not searched deeper', { score: { cp: 0 } }, { score: { mate: -2 } }, 'mistake'],
    ['a mate missed, found before it, the one after searched deeper', { score: { mate: 3 } }, { score: { cp: 0 }, verified: true }, 'blunder'],
    // Both searched deeper, with their scores by depth: the loss one depth
    // shallower (before at 10, after at 9) must be a blunder's too.
    ['a blunder at both depths', { score: { cp: 0 }, verified: true, byDepth: { 10: { cp: 0 }, 11: { cp: 0 } } },
      { score: { cp: -300 }, verified: true, byDepth: { 9: { cp: -280 }, 10: { cp: -300 }, 11: { cp: -300 } } }, 'blunder'],
    ['the answer found at the last depth alone', { score: { cp: 0 }, verified: true, byDepth: { 10: { cp: 0 }, 11: { cp: 0 } } },
      { score: { cp: -300 }, verified: true, byDepth: { 9: { cp: -20 }, 10: { cp: -300 }, 11: { cp: -300 } } }, 'mistake'],
    ['the better move found at the last depth alone', { score: { cp: 0 }, verified: true, byDepth: { 10: { cp: -250 }, 11: { cp: 0 } } },
      { score: { cp: -300 }, verified: true, byDepth: { 9: { cp: -300 }, 10: { cp: -300 }, 11: { cp: -300 } } }, 'mistake'],
  ];
  for (const [name, before, after, kind] of cases) {
    test(name, () => assert.equal(judged(before, after), kind));
  }

  test('a mate on the board after the move needs no deeper search', () => {
    // 1...b6?? 2. Ra8#: the position after 1...b6 is scored mate in 1 by
    // the engine, unchecked; the one after 2. Ra8# is the board's.
    const game = new Game('6k1/1p3ppp/8/8/8/8/5PPP/R5K1 b - - 0 1');
    game.play('b7b6');
    game.play('a1a8');
    const input = reviewInput(game);
    const records = [{ score: { cp: 0 }, depth: 11, best: 'h7h6', pv: ['h7h6'], verified: true },
      { score: { mate: 1 }, depth: 11, best: 'a1a8', pv: ['a1a8'] }, input.positions[2].record];
    assert.equal(input.positions[2].record.terminal, 'checkmate');
    assert.equal(judgeMove(input, records, 0, { confirmed: true }).kind.kind, 'blunder');
    assert.equal(judgeMove(input, records, 1, { confirmed: true }).kind, undefined, 'the mate itself is the best move');
  });

  test('the review\'s marks: a blunder whose positions the check\'s share did not reach is a mistake', async () => {
    // The deeper check's game, the deeper searches finding what the first
    // ones did: with two of them, 3...a6's positions (the largest loss)
    // are searched deeper, 2...Nc6's are not.
    const LINE = 'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6';
    const SHALLOW = [[30, 'e2e4'], [-30, 'e7e5'], [30, 'g1f3'], [-30, 'd7d6'], [330, 'f3e5'], [-30, 'g8f6'], [400, 'b5c6']];
    const input = reviewInput(play(new Game(), LINE));
    const analyse = async (fen) => {
      const [cp, bestmove] = SHALLOW[input.positions.findIndex((p) => p.fen === fen)];
      return { depth: 11, cp, bestmove, pv: [bestmove] };
    };
    const limited = new Review(input, { analyse, verifyMax: 2 });
    await limited.run();
    assert.deepEqual(limited.records.map((r) => Boolean(r.verified)), [false, false, false, false, false, true, true]);
    assert.ok(limited.judgements()[3].loss >= 0.15);
    assert.equal(limited.judgements()[3].kind.kind, 'mistake');
    assert.equal(limited.judgements()[5].kind.kind, 'blunder');
    const full = new Review(input, { analyse });
    await full.run();
    assert.ok(full.records[3].verified && full.records[4].verified);
    assert.equal(full.judgements()[3].kind.kind, 'blunder');
  });
});

describe('practice from the marked moves', () => {
  const before = { cp: 20 };
  const exercise = {
    key: 'k', fen: OPEN, mover: 'white', ply: 1, played: 'h1h2', playedSan: 'Rh2', best: 'a1a7', bestSan: 'Ra7',
    line: '1. Ra7', before, kind: 'blunder', verified: false,
  };

  test('an answer is right when it loses less than an inaccuracy from the score before the mistake', () => {
    const at = (loss) => ({ score: { cp: cpFor(expected(before) - loss) } });
    const cases = [
      ['the better move itself', 'a1a7', { score: { cp: -900 } }, true],
      ['the move of the game, however scored', 'h1h2', { score: { cp: 500 } }, false],
      ['another move that keeps the score', 'e1g1', { score: { cp: 20 } }, true],
      ['one that gains', 'e1g1', { score: { cp: 300 } }, true],
      ['one just short of an inaccuracy', 'e1g1', at(0.0499), true],
      ['one that is an inaccuracy', 'e1g1', at(0.0501), false],
      ['one that is a blunder', 'e1g1', at(0.3), false],
      ['a mate given', 'a1a8', { score: { mate: 0, winner: 'white' } }, true],
    ];
    for (const [name, uci, after, accepted] of cases) {
      assert.equal(judgeAnswer(exercise, uci, after).accepted, accepted, name);
    }
    assert.ok(Math.abs(judgeAnswer(exercise, 'e1g1', at(0.08)).loss - 0.08) < 1e-9);
  });

  test('the exercises of a review: the marked moves of the sides asked for', async () => {
    const { input, byFen } = scholar();
    const review = new Review(input, { analyse: fakeEngine(byFen).analyse });
    await review.run();
    const judged = review.judgements();
    assert.deepEqual(exercisesOf(input, review.records, judged, ['white']), []);
    const [e] = exercisesOf(input, review.records, judged, ['black']);
    assert.equal(e.fen, input.positions[5].fen);
    assert.equal(e.playedSan, 'Nf6');
    assert.equal(e.bestSan, 'g6');
    assert.equal(e.kind, 'blunder');
    assert.deepEqual(e.before, review.records[5].score);
    assert.equal(exercisesOf(input, review.records, judged, ['white', 'black']).length, 1);
  });

  test('those missed before come back first, then the new ones, then those solved, the oldest first', () => {
    const ex = ['a', 'b', 'c', 'd', 'e'].map((key) => ({ key }));
    let results = {};
    results = recordAnswer(results, 'a', true);
    results = recordAnswer(results, 'b', false);
    results = recordAnswer(results, 'c', true);
    results = recordAnswer(results, 'd', false);
    assert.deepEqual(practiceOrder(ex, results).map((e) => e.key), ['d', 'b', 'e', 'a', 'c']);
    // Solved at last, b goes to the back.
    results = recordAnswer(results, 'b', true);
    assert.deepEqual(practiceOrder(ex, results).map((e) => e.key), ['d', 'e', 'a', 'c', 'b']);
    assert.deepEqual(results.b, { tries: 2, solved: 1, missed: 1, lastMissed: false, last: 5 });
  });

  test('the lists kept hold the newest first, each game once, 50 at most', () => {
    let list = [];
    for (let n = 0; n < 60; n++) list = keepFirst(list, { key: `g${n % 55}`, n });
    assert.equal(list.length, KEEP_GAMES);
    assert.equal(list[0].n, 59);
    assert.equal(list.filter((g) => g.key === 'g4').length, 1);
    assert.equal(list.find((g) => g.key === 'g4').n, 59);
  });
});
