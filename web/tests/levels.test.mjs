// SPDX-License-Identifier: GPL-3.0-or-later
// The page's levels and the ends of a game the players choose, under Node:
// the table of levels and the engine options each sends, the draw the
// engine accepts or declines at the edge of its rule, resignation and abort.
//
//     node web/tests/levels.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Game, outcomeText } from '../src/game.js';
import {
  CUSTOM_LEVELS, DEFAULT_LEVEL, FULL_STRENGTH_RATING, LEVELS, RATED_LEVELS, goWords, levelLabel, levelOptions,
} from '../src/levels.js';
import {
  DRAW_ACCEPT_CP, aborted, agreedDraw, canAbort, canResign, drawAnswer, endedByChoice, resignation,
} from '../src/ending.js';
import { Uci } from '../src/uci.js';

describe('the levels', () => {
  test('each id once, the default among them, a go command or a clock each', () => {
    const ids = LEVELS.map((l) => l.id);
    assert.equal(new Set(ids).size, ids.length);
    assert.ok(ids.includes(DEFAULT_LEVEL));
    for (const l of LEVELS) {
      assert.equal(Boolean(l.go) + Boolean(l.clock), 1, l.id);
      if (l.go) assert.match(l.go, /^(movetime|depth) \d+$/, l.id);
    }
  });

  test('the rated levels climb, up to full strength last', () => {
    const ratings = RATED_LEVELS.map((l) => l.measured);
    assert.deepEqual([...ratings].sort((a, b) => a - b), ratings, 'measured ratings in order');
    const asked = RATED_LEVELS.filter((l) => l.elo).map((l) => l.elo);
    assert.deepEqual([...asked].sort((a, b) => a - b), asked, 'asked ratings in order');
    const full = RATED_LEVELS[RATED_LEVELS.length - 1];
    assert.equal(full.elo, null);
    assert.equal(full.measured, FULL_STRENGTH_RATING);
    for (const l of RATED_LEVELS.slice(0, -1)) assert.ok(l.elo < FULL_STRENGTH_RATING, l.id);
    // Named by rating, as players know them: 800 up to 1800 in steps of 200.
    assert.deepEqual(asked, [800, 1000, 1200, 1400, 1600, 1800]);
  });

  test('labels: a rated level with the rating it measured, a custom one by its name', () => {
    const cases = [
      [{ id: 'x', name: '1200', elo: 1200, measured: 1185, go: 'movetime 1' }, '1200 (about 1185)'],
      [{ id: 'y', name: 'Full strength', elo: null, measured: 1870, go: 'movetime 1' }, 'Full strength (about 1870)'],
      [CUSTOM_LEVELS[0], '0.1 s a move'],
    ];
    for (const [level, text] of cases) assert.equal(levelLabel(level), text);
    for (const l of RATED_LEVELS) assert.match(levelLabel(l), new RegExp(`\\(about ${l.measured}\\)$`));
  });

  test('the go words: a rated level\'s time varies by up to 99 ms, the others\' never', () => {
    const at1200 = RATED_LEVELS.find((l) => l.elo === 1200);
    const full = RATED_LEVELS.find((l) => !l.elo);
    const cases = [
      [at1200, 0, 'movetime 2000'],
      [at1200, 0.5, 'movetime 2050'],
      [at1200, 0.9999, 'movetime 2099'],
      [full, 0.5, full.go],
      [CUSTOM_LEVELS.find((l) => l.id === 't1'), 0.5, 'movetime 1000'],
      [CUSTOM_LEVELS.find((l) => l.id === 'd4'), 0.5, 'depth 4'],
      [{ id: 'x', name: '1200', elo: 1200, measured: 1200, go: 'depth 3' }, 0.5, 'depth 3'],
      [CUSTOM_LEVELS.find((l) => l.id === 'c1+0'), 0.5, undefined],
    ];
    for (const [level, r, words] of cases) assert.equal(goWords(level, () => r), words, `${level.id} at ${r}`);
  });

  test('the options: UCI_Elo below full strength, the full engine for the rest', () => {
    for (const l of RATED_LEVELS.slice(0, -1)) {
      assert.deepEqual(levelOptions(l), [['UCI_LimitStrength', 'true'], ['UCI_Elo', String(l.elo)]], l.id);
    }
    const off = [['UCI_LimitStrength', 'false']];
    assert.deepEqual(levelOptions(RATED_LEVELS[RATED_LEVELS.length - 1]), off);
    for (const l of CUSTOM_LEVELS) assert.deepEqual(levelOptions(l), off, l.id);
    assert.deepEqual(levelOptions(undefined), off);
  });
});

describe('the options on the way to the engine', () => {
  test('setoption before the position, and only where a value changes', async () => {
    const sent = [];
    const uci = new Uci((line) => sent.push(line));
    // Each search answered at once, as the engine would.
    const search = async (options) => {
      sent.length = 0;
      const done = uci.go('8/8/8/8/8/8/8/K6k w - - 0 1', [], 'depth 1', () => {}, options);
      await new Promise((resolve) => setTimeout(resolve, 0));
      uci.receive('bestmove a1a2');
      await done;
      return sent.filter((l) => !l.startsWith('go '));
    };
    const at = (elo) => levelOptions(RATED_LEVELS.find((l) => l.elo === elo));
    const position = 'position fen 8/8/8/8/8/8/8/K6k w - - 0 1';
    const cases = [
      [at(800), ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value 800', position]],
      [at(800), [position]],
      [at(1400), ['setoption name UCI_Elo value 1400', position]],
      [levelOptions(CUSTOM_LEVELS[0]), ['setoption name UCI_LimitStrength value false', position]],
      [[['UCI_LimitStrength', 'false']], [position]],
      // Back at a level: its rating was sent before and is kept.
      [at(1400), ['setoption name UCI_LimitStrength value true', position]],
      [[], [position]],
    ];
    for (const [options, lines] of cases) assert.deepEqual(await search(options), lines, JSON.stringify(options));
  });
});

// A game from fen with moves, each 'uci' or 'uci=score' where score is the
// engine's record of that move from White's side: '+12', '-3', 'M2', '-M1'.
function gameOf(fen, line) {
  const game = new Game(fen);
  for (const word of line ? line.split(' ') : []) {
    const [uci, s] = word.split('=');
    let extra = {};
    if (s !== undefined) {
      const m = s.match(/^([+-]?)M(\d+)$/);
      extra = { depth: 10, score: m ? { mate: Number(m[1] + m[2]) } : { cp: Number(s) } };
    }
    game.play(uci, extra);
  }
  return game;
}

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

describe('a draw offered', () => {
  test(`accepted at a score of ${DRAW_ACCEPT_CP} cp or less from the engine's side`, () => {
    assert.equal(DRAW_ACCEPT_CP, 0);
    // [what, engine's colour, moves, accept, why]
    const cases = [
      ['engine black, level', 'black', 'e2e4 e7e5=0', true, 'level'],
      ['engine black, one centipawn better', 'black', 'e2e4 e7e5=-1', false, 'better'],
      ['engine black, one centipawn worse', 'black', 'e2e4 e7e5=+1', true, 'level'],
      ['engine white, level', 'white', 'e2e4=0', true, 'level'],
      ['engine white, one centipawn better', 'white', 'e2e4=+1', false, 'better'],
      ['engine white, worse', 'white', 'e2e4=-250', true, 'level'],
      ['engine white, mates', 'white', 'e2e4=M3', false, 'better'],
      ['engine white, is mated', 'white', 'e2e4=-M2', true, 'level'],
      ['engine black, mates', 'black', 'e2e4 e7e5=-M4', false, 'better'],
      ['engine black, is mated', 'black', 'e2e4 e7e5=M1', true, 'level'],
      // Its score of an older move, not of the position on the board now.
      ['engine white, to move', 'white', 'e2e4=0 e7e5', false, 'thinking'],
      ['engine black, no move yet', 'black', '', false, 'unsearched'],
      ['engine white, no move yet', 'white', '', false, 'thinking'],
      ['engine white, its move unscored', 'white', 'e2e4', false, 'unsearched'],
      // A move with no score ("move now" before the first iteration).
      ['engine black, its move unscored', 'black', 'e2e4 e7e5', false, 'unsearched'],
    ];
    for (const [what, engine, line, accept, why] of cases) {
      const game = gameOf(START, line);
      assert.deepEqual(drawAnswer(game, engine), { accept, why }, what);
    }
  });

  test('the player to move after a position set up with the player first: nothing searched yet', () => {
    const game = gameOf('4k3/8/8/8/8/8/8/R3K3 b - - 0 1', '');
    assert.deepEqual(drawAnswer(game, 'white'), { accept: false, why: 'unsearched' });
  });

  test('not once the game is over', () => {
    const mated = gameOf(START, 'f2f3 e7e5=0 g2g4 d8h4=M1');
    assert.deepEqual(drawAnswer(mated, 'black'), { accept: false, why: 'over' });
    const resigned = gameOf(START, 'e2e4 e7e5=+300');
    resigned.forfeit = resignation('white');
    assert.deepEqual(drawAnswer(resigned, 'black'), { accept: false, why: 'over' });
  });
});

describe('resignation and abort', () => {
  test('the outcomes, their words and the PGN result', () => {
    const cases = [
      [resignation('white'), '0-1', 'black', 'White resigns: Black wins.', 'normal'],
      [resignation('black'), '1-0', 'white', 'Black resigns: White wins.', 'normal'],
      [agreedDraw(), '1/2-1/2', undefined, 'Draw agreed.', 'normal'],
      [aborted(), '*', undefined, 'Game aborted.', 'unterminated'],
    ];
    for (const [outcome, result, winner, text, termination] of cases) {
      const game = gameOf(START, 'e2e4 e7e5=0 g1f3');
      game.forfeit = outcome;
      assert.equal(game.outcome().result, result, text);
      assert.equal(game.outcome().winner, winner, text);
      assert.equal(outcomeText(game.outcome()), text);
      assert.ok(endedByChoice(game), text);
      assert.match(game.pgn(), new RegExp(`\\[Result "${result.replace('*', '\\*')}"\\]`), text);
      assert.ok(game.pgn().trimEnd().endsWith(result), text);
      assert.match(game.pgn(), new RegExp(`\\[Termination "${termination}"\\]`), text);
      assert.ok(!canResign(game) && !canAbort(game), text);
      // Kept across a reload, as the page saves a game.
      const back = Game.fromJSON(JSON.parse(JSON.stringify(game.toJSON())));
      assert.deepEqual(back.outcome(), game.outcome(), text);
    }
  });

  test('abort until both sides have moved, resign while the game goes on', () => {
    const cases = [
      ['no move', START, '', true],
      ['one move', START, 'e2e4', true],
      ['both moved', START, 'e2e4 e7e5', false],
      ['set up, black first', '4k3/8/8/8/8/8/8/R3K3 b - - 0 1', 'e8d7', true],
      ['set up, both moved', '4k3/8/8/8/8/8/8/R3K3 b - - 0 1', 'e8d7 a1a7', false],
    ];
    for (const [what, fen, line, abort] of cases) {
      const game = gameOf(fen, line);
      assert.equal(canAbort(game), abort, what);
      assert.equal(canResign(game), true, what);
    }
    const mated = gameOf(START, 'f2f3 e7e5 g2g4 d8h4');
    assert.ok(!canAbort(mated) && !canResign(mated), 'checkmate at ply 4');
    assert.ok(!endedByChoice(mated));
    const flagged = gameOf(START, 'e2e4');
    flagged.flag('black');
    assert.ok(!canAbort(flagged) && !endedByChoice(flagged), 'a fallen flag');
  });
});
