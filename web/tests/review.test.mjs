// SPDX-License-Identifier: GPL-3.0-or-later
// The game review under Node, without the engine: the score-to-result
// curve, the marks at their edges, mates for either side, a forced move,
// the summaries, the walk through a game (progress, stop and resume, a
// saved review) and the PGN export read back by chessops.
//
//     node web/tests/review.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { parseComment, parsePgn } from 'chessops/pgn';
import { Game } from '../src/game.js';
import {
  CURVE_SLOPE, classify, expected, expectedFor, judgeGame, judgeMove, nextMarked, reviewInput, summary,
} from '../src/review/judge.js';
import { Review } from '../src/review/driver.js';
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

  test('lichess\'s figures: a pawn, three, five; nothing beyond ten pawns', () => {
    const cases = [[100, 0.591], [300, 0.751], [500, 0.863], [-500, 0.137], [1000, 0.975]];
    for (const [cp, e] of cases) assert.equal(expected({ cp }).toFixed(3), e.toFixed(3), `${cp}`);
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
      ['black misses its mate, still five pawns up', OPEN_BLACK, 'h8h7', { mate: -2 }, { cp: -500 }, 'mistake'],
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
  const engine = { asked: [], pending: null };
  engine.analyse = (fen) => new Promise((resolve) => {
    engine.asked.push(fen);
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
    assert.deepEqual(engine.asked, input.positions.slice(0, 7).map((p) => p.fen));
    assert.deepEqual(seen, [[1, 0], [2, 1], [3, 2], [4, 3], [5, 4], [6, 5], [7, 7]]);
    assert.ok(review.done);
    assert.equal(review.reachedShare(), 1);

    const judged = review.judgements();
    assert.deepEqual(judged.map((j) => j.kind?.glyph), [undefined, undefined, undefined, undefined, undefined, '??', undefined]);
    const blunder = judged[5];
    assert.equal(blunder.san, 'Nf6');
    assert.equal(blunder.bestSan, 'g6');
    assert.equal(blunder.line, '3... g6 4. Qf3 Nf6');
    assert.equal(blunder.refutationSan, 'Qxf7#');
    assert.deepEqual(review.summary().black, { inaccuracy: 0, mistake: 0, blunder: 1, moves: 3, averageLoss: 16.4 });
    assert.deepEqual(review.summary().white, { inaccuracy: 0, mistake: 0, blunder: 0, moves: 4, averageLoss: 0.3 });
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
    assert.deepEqual(again.asked, input.positions.slice(3, 7).map((p) => p.fen), 'only the rest analysed');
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
    assert.equal(comments[5][0].text, 'Blunder. g6 was best.');
    assert.deepEqual(comments[5][0].shapes, [{ color: 'green', from: 54, to: 46 }]);
    // The variation beside 3...Nf6, with the score of its line.
    const qh5 = nodes[4];
    assert.equal(qh5.children.length, 2);
    const variation = [...qh5.children[1].mainlineNodes()].map((n) => n.data.san);
    assert.deepEqual([qh5.children[1].data.san, ...variation], ['g6', 'Qf3', 'Nf6']);
    assert.match(pgn, /3\. Qh5 \{ \[%eval 0\.10,11\] \} Nf6 \$4 \{ Blunder\. g6 was best\. \[%cal Gg7g6\] \[%eval #1,11\] \} \( 3\.\.\. g6 4\. Qf3 Nf6 \{ \[%eval 0\.10,11\] \} \) 4\. Qxf7# 1-0/);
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
