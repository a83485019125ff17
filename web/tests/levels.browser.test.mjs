// SPDX-License-Identifier: GPL-3.0-or-later
// The page's levels and the game's own ends in a real browser (Debian's
// Chromium through playwright-core, against dist/web served by
// web/serve.mjs), with real clicks: the options each level sends the
// engine before the game's searches, full strength for an analysis; the
// engine's thinking hidden during a game and its switch kept across a
// reload; resign, abort, and a draw offered in a position the engine
// thinks worse for it (accepted) and better (declined), and at the edge of
// the rule in saved games.
//
//     node web/tests/levels.browser.test.mjs [--root dist/web] [--out build/web-test]
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { parsePgn } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { bookMoves } from '../src/book.js';
import { Game, fenOf, uciOf } from '../src/game.js';
import { RATED_LEVELS, TIME_CONTROLS, levelLabel } from '../src/levels.js';
import { openingOf } from '../src/openings.js';
import {
  DESKTOP, PHONE, STORAGE_KEY, clickMove, moveList, openPage, reload, reloadWith, screenshot, useBrowser, waitForPlies,
} from './page-driver.mjs';

useBrowser();

// The lines of the engine's conversation the page shows: what it sent
// ("> setoption ...", "> ucinewgame", without position and go) and what the
// engine wrote (without info lines).
async function conversation(page) {
  return (await page.textContent('#engine-log')).split('\n').filter(Boolean);
}

// The lines sent and read since the nth line of the conversation.
async function since(page, n) {
  return (await conversation(page)).slice(n);
}

const bestmoves = (lines) => lines.filter((l) => l.startsWith('bestmove')).length;
const setoptions = (lines) => lines.filter((l) => l.startsWith('> setoption'));

// Waits for a line sent since the nth line of the conversation; fails
// with the conversation since then.
async function waitForSent(page, from, line) {
  try {
    await page.waitForFunction(([from, line]) => document.querySelector('#engine-log').textContent
      .split('\n').slice(from).includes(line), [from, line], { timeout: 60000 });
  } catch (e) {
    throw new Error(`"${line}" was not sent: ${(await since(page, from)).join(' | ')}`);
  }
}

async function waitForBestmoves(page, from, n) {
  await page.waitForFunction(([from, n]) => document.querySelector('#engine-log').textContent
    .split('\n').filter(Boolean).slice(from).filter((l) => l.startsWith('bestmove')).length >= n,
  [from, n], { timeout: 60000 });
}

// The game on the page, from the position it started at and the move list.
async function gameOnPage(page, fen) {
  const game = new Game(fen);
  for (const san of await moveList(page)) {
    const move = parseSan(game.position(), san);
    assert.ok(move, `${san} is legal in ${fenOf(game.position())}`);
    game.play(uciOf(game.position(), move));
  }
  return game;
}

// The player's move: the first of `wanted` that is legal in the game on the
// page, else its first legal move that is no promotion; then the engine's
// reply, when the game goes on.
async function playAndWait(page, fen, wanted = []) {
  const game = await gameOnPage(page, fen);
  const pos = game.position();
  const legal = [];
  for (const [from, dests] of pos.allDests()) {
    for (const to of dests) {
      const piece = pos.board.get(from);
      if (piece.role === 'pawn' && (to >> 3 === 0 || to >> 3 === 7)) continue;
      legal.push(uciOf(pos, { from, to }));
    }
  }
  const uci = wanted.find((m) => legal.includes(m)) || legal[0];
  await clickMove(page, uci);
  game.play(uci);
  await waitForPlies(page, game.ply + (game.outcome() ? 0 : 1));
  return uci;
}

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// A position set up as an analysis, then played from with the player to move.
async function playFrom(page, fen) {
  await page.fill('#fen-input', fen);
  await page.click('#fen-analyse');
  await page.waitForSelector('body[data-mode=analysis]');
  await page.click('#analysis-play');
  await page.waitForSelector('body[data-mode=play]');
}

// The engine offers UCI_Elo: the engine of the page is the one with levels.
async function engineElo(page) {
  const line = (await conversation(page)).find((l) => l.startsWith('option name UCI_Elo '));
  if (!line) return null;
  const [, min, max] = line.match(/ min (\d+) max (\d+)/);
  return { min: Number(min), max: Number(max) };
}

describe('the levels', () => {
  test('named by rating with the rating measured; every time control beside them', async () => {
    const page = await openPage();
    const options = (id) => page.$$eval(`#${id} option`, (os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(await options('level'), RATED_LEVELS.map((l) => [l.id, levelLabel(l)]));
    assert.deepEqual((await options('level')).map(([, t]) => t.replace(/ \(about \d+\)$/, '')),
      ['800', '1000', '1200', '1400', '1600', '1800', 'Full strength']);
    assert.deepEqual(await options('time'), TIME_CONTROLS.map((t) => [t.id, t.name]));
    // Every rated level is a rating the engine takes.
    const elo = await engineElo(page);
    if (elo) {
      for (const l of RATED_LEVELS) {
        if (l.elo) assert.ok(l.elo >= elo.min && l.elo < elo.max, `${l.elo} in ${elo.min}..${elo.max}`);
      }
    }
    await page.context().close();
  });

  test('each level\'s options go to the engine before the game\'s search; an analysis is at full strength', { timeout: 180000 }, async () => {
    const page = await openPage();
    const elo = await engineElo(page);
    await page.selectOption('#level', 'elo800');
    await page.selectOption('#time', 't1');
    await page.click('.new-game[data-color=white]');
    // A first move the book does not hold: the level searches from the first reply on.
    let mark = (await conversation(page)).length;
    await playAndWait(page, START, ['a2a3']);
    let lines = await since(page, mark);
    assert.deepEqual(setoptions(lines), [
      '> setoption name UCI_LimitStrength value true',
      '> setoption name UCI_Elo value 800',
    ], lines.join('\n'));
    assert.equal(bestmoves(lines), 1, lines.join('\n'));
    // The engine with levels sees less at 800 than at its full strength.
    const depth = async () => Number(await page.textContent('#think-depth'));
    if (elo) assert.ok(await depth() <= 4, `depth ${await depth()} at 800`);

    // [what is chosen on the player's move, the options sent before the reply]
    const steps = [
      [['#level', 'elo1600'], ['> setoption name UCI_Elo value 1600']],
      [['#level', 'elo1600'], []],
      [['#level', 'full'], ['> setoption name UCI_LimitStrength value false']],
      [['#time', 'd4'], []],
      [['#level', 'elo1200'], ['> setoption name UCI_LimitStrength value true', '> setoption name UCI_Elo value 1200']],
      [['#time', 't0.1'], []],
      [['#level', 'elo1000'], ['> setoption name UCI_Elo value 1000']],
    ];
    const white = ['e2e4', 'g1f3', 'b1c3', 'd2d3', 'f1e2', 'e1g1', 'c1e3', 'h2h3', 'a1b1'];
    for (const [[select, id], sent] of steps) {
      await page.selectOption(select, id);
      mark = (await conversation(page)).length;
      await playAndWait(page, START, white);
      lines = await since(page, mark);
      assert.equal(bestmoves(lines), 1, `${id}: ${lines.join('\n')}`);
      assert.deepEqual(setoptions(lines), sent, id);
      if (elo && id === 'full') assert.ok(await depth() >= 6, `depth ${await depth()} at full strength`);
    }

    // The analysis of the game's position: full strength first.
    mark = (await conversation(page)).length;
    await page.click('#analyse-game');
    await page.waitForSelector('body[data-mode=analysis]');
    // Its search has begun: the options come before its go.
    await waitForSent(page, mark, '> go infinite');
    // The analysis shows three lines.
    assert.deepEqual(setoptions(await since(page, mark)),
      ['> setoption name UCI_LimitStrength value false', '> setoption name MultiPV value 3']);
    await page.click('#analysis-close');
    await page.waitForSelector('body[data-mode=play]');
    // Back in the game, its level again before the reply.
    mark = (await conversation(page)).length;
    await playAndWait(page, START, white);
    lines = await since(page, mark);
    assert.deepEqual(setoptions(lines),
      ['> setoption name UCI_LimitStrength value true', '> setoption name MultiPV value 1'], lines.join('\n'));
    // The level is kept across a reload, and still applies.
    await reload(page);
    assert.equal(await page.inputValue('#level'), 'elo1000');
    mark = (await conversation(page)).length;
    await playAndWait(page, START, white);
    lines = await since(page, mark);
    assert.deepEqual(setoptions(lines), [
      '> setoption name UCI_LimitStrength value true',
      '> setoption name UCI_Elo value 1000',
    ], lines.join('\n'));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// Times on the page of each change of the move list's length, from a
// MutationObserver: [[plies, performance.now()], ...].
async function watchPlies(page) {
  await page.evaluate(() => {
    window.pliesSeen = [];
    const note = () => {
      const n = document.querySelectorAll('#moves .move').length;
      const last = window.pliesSeen[window.pliesSeen.length - 1];
      if (!last || last[0] !== n) window.pliesSeen.push([n, performance.now()]);
    };
    note();
    new MutationObserver(note).observe(document.querySelector('#moves'), { childList: true, subtree: true });
  });
}

describe('a level on a clock', () => {
  for (const [name, options] of [['desktop', DESKTOP], ['phone', PHONE]]) {
    test(`1200 on a clock of 3+2 of one's own, chosen before the game (${name}): the level's options and the clock's words, the book, a person's pause, the opening named`, { timeout: 180000 }, async () => {
      const page = await openPage(options);
      await page.selectOption('#level', 'elo1200');
      await page.selectOption('#time', 'custom');
      assert.ok(await page.isVisible('#custom-minutes'));
      await page.fill('#custom-minutes', '3');
      await page.fill('#custom-increment', '2');
      await page.press('#custom-increment', 'Tab');
      const mark = (await conversation(page)).length;
      await page.click('.new-game[data-color=white]');
      assert.equal(await page.textContent('#clock-top'), 'Pelimora 3:00');
      assert.equal(await page.textContent('#clock-bottom'), 'You 3:00');
      await watchPlies(page);
      // 1. e4: the level answers from the book, after a pause.
      await clickMove(page, 'e2e4');
      await waitForPlies(page, 2);
      const game = await gameOnPage(page, START);
      const after = new Game();
      after.play('e2e4');
      assert.ok(bookMoves(after).some(([uci]) => uci === game.moves[1].uci), `${game.moves[1].san} is a book move`);
      // Out of the book: 2. a3 is not in it, so the level searches on the clock.
      await playAndWait(page, START, ['a2a3', 'h2h3']);
      await playAndWait(page, START, ['h2h3', 'b2b3']);
      const lines = await since(page, mark);
      assert.deepEqual(setoptions(lines), [
        '> setoption name UCI_LimitStrength value true',
        '> setoption name UCI_Elo value 1200',
      ], lines.join('\n'));
      const go = lines.filter((l) => l.startsWith('> go '));
      assert.ok(go.length >= 1, lines.join('\n'));
      for (const l of go) assert.match(l, /^> go wtime \d+ btime \d+ winc 2000 binc 2000$/, l);
      // Each reply came after a pause of at least 0.4 s after the player's move.
      const seen = await page.evaluate(() => window.pliesSeen);
      for (const n of [2, 4, 6]) {
        const mine = seen.find(([p]) => p === n - 1);
        const reply = seen.find(([p]) => p === n);
        assert.ok(reply[1] - mine[1] >= 390, `the reply at ply ${n} came ${reply[1] - mine[1]} ms after`);
      }
      // The opening is named as the game goes, and in the PGN with the clock.
      const now = await gameOnPage(page, START);
      const opening = openingOf(now.positions);
      if (opening) assert.equal(await page.textContent('#opening'), `${opening.eco} ${opening.name}`);
      await page.click('#pgn-box summary');
      await page.waitForFunction(() => document.querySelector('#pgn-text').value.includes('[Result'));
      const [pgn] = parsePgn(await page.inputValue('#pgn-text'));
      assert.equal(pgn.headers.get('TimeControl'), '180+2');
      assert.equal(pgn.headers.get('ECO'), opening && opening.eco);
      await page.click('#pgn-box summary');
      await screenshot(page, `levels-clock-${name}.png`);
      // The choice is kept across a reload, and so is the clock of the game.
      await reload(page);
      assert.equal(await page.inputValue('#level'), 'elo1200');
      assert.equal(await page.inputValue('#time'), 'custom');
      assert.equal(await page.inputValue('#custom-minutes'), '3');
      assert.equal(await page.inputValue('#custom-increment'), '2');
      assert.match(await page.textContent('#clock-top'), /^Pelimora [23]:\d\d$/);
      if (name === 'phone') {
        const width = await page.evaluate(() => document.documentElement.scrollWidth);
        assert.ok(width <= 390, `the page is ${width} px wide`);
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  test('the custom clock takes 0.5 to 180 minutes and 0 to 180 s, whatever is typed', { timeout: 60000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 'custom');
    // [minutes typed, increment typed, kept, the clock of a new game]
    const cases = [
      ['0.5', '0', ['0.5', '0'], 'You 0:30'],
      ['500', '999', ['180', '180'], 'You 180:00'],
      ['0', '-3', ['0.5', '0'], 'You 0:30'],
    ];
    for (const [m, i, kept, clock] of cases) {
      await page.fill('#custom-minutes', m);
      await page.fill('#custom-increment', i);
      await page.press('#custom-increment', 'Tab');
      assert.deepEqual([await page.inputValue('#custom-minutes'), await page.inputValue('#custom-increment')], kept, `${m}+${i}`);
      await page.click('.new-game[data-color=white]');
      assert.equal(await page.textContent('#clock-bottom'), clock, `${m}+${i}`);
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// What of the thinking the player sees: the box, the graph, the scores on
// the engine's moves in the list.
async function thinkingSeen(page) {
  return {
    box: await page.isVisible('#thinking'),
    graph: await page.isVisible('#graph'),
    titles: await page.$$eval('#moves .move[title]', (els) => els.length),
  };
}

const HIDDEN = { box: false, graph: false, titles: 0 };

describe('the thinking during a game', () => {
  test('hidden unless shown, the switch kept across a reload, all shown once the game is over', { timeout: 180000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=black]');
    await waitForPlies(page, 1);
    assert.equal(await page.isChecked('#show-thinking'), false);
    assert.deepEqual(await thinkingSeen(page), HIDDEN);
    await screenshot(page, 'levels-thinking-hidden.png');
    await page.click('#show-thinking');
    assert.deepEqual(await thinkingSeen(page), { box: true, graph: true, titles: 1 });
    assert.match(await page.textContent('#think-score'), /\d/);
    await reload(page);
    assert.equal(await page.isChecked('#show-thinking'), true);
    assert.deepEqual(await thinkingSeen(page), { box: true, graph: true, titles: 1 });
    await playAndWait(page, START, ['e7e5']);
    assert.deepEqual(await thinkingSeen(page), { box: true, graph: true, titles: 2 });
    await page.click('#show-thinking');
    assert.deepEqual(await thinkingSeen(page), HIDDEN);
    await reload(page);
    assert.equal(await page.isChecked('#show-thinking'), false);
    assert.deepEqual(await thinkingSeen(page), HIDDEN);
    // An analysis shows it, the game again hides it.
    await page.click('#analyse-game');
    await page.waitForSelector('body[data-mode=analysis]');
    assert.ok(await page.isVisible('#thinking'));
    await page.click('#analysis-close');
    await page.waitForSelector('body[data-mode=play]');
    assert.deepEqual(await thinkingSeen(page), HIDDEN);
    // Over: all of it.
    await page.click('#resign');
    await page.click('#resign');
    await page.waitForSelector('#status.over');
    assert.deepEqual(await thinkingSeen(page), { box: true, graph: true, titles: 2 });
    await screenshot(page, 'levels-resigned.png');
    // A new game hides it again.
    await page.click('.new-game[data-color=white]');
    await playAndWait(page, START, ['e2e4']);
    assert.deepEqual(await thinkingSeen(page), HIDDEN);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the game\'s own ends', () => {
  test('resign: asked twice, the game over with its result, kept across a reload', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    await playAndWait(page, START, ['e2e4']);
    const moves = await moveList(page);
    await page.click('#resign');
    assert.equal(await page.textContent('#resign'), 'Resign? Click again');
    assert.match(await page.textContent('#status'), /Your move\.$/);
    await page.click('#resign');
    await page.waitForSelector('#status.over');
    const seen = async () => ({
      status: await page.textContent('#status'),
      result: await page.textContent('#moves .result'),
      moves: await moveList(page),
      takeback: await page.isDisabled('#takeback'),
      resign: await page.isDisabled('#resign'),
      abort: await page.isDisabled('#abort'),
      draw: await page.isDisabled('#offer-draw'),
    });
    const over = {
      status: 'White resigns: Black wins.', result: '0-1', moves, takeback: true, resign: true, abort: true, draw: true,
    };
    assert.deepEqual(await seen(), over);
    // The board takes no move now.
    await clickMove(page, 'd2d4');
    await page.waitForTimeout(300);
    assert.deepEqual(await moveList(page), moves);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    const [pgn] = parsePgn(fs.readFileSync(await download.path(), 'utf8'));
    assert.equal(pgn.headers.get('Result'), '0-1');
    await reload(page);
    assert.deepEqual(await seen(), over);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('resign on a clock: both clocks stop, as they are after a reload', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 'c1+0');
    await page.click('.new-game[data-color=white]');
    await playAndWait(page, START, ['e2e4']);
    await playAndWait(page, START, ['d2d4', 'g1f3']);
    // The player's clock runs, down past the time it had when the turn began.
    const early = /1:00|0:59|0:58/;
    await page.waitForFunction((re) => !new RegExp(re).test(document.querySelector('#clock-bottom').textContent),
      early.source, { timeout: 10000 });
    await page.click('#resign');
    await page.click('#resign');
    await page.waitForSelector('#status.over');
    const clocks = async () => [await page.textContent('#clock-top'), await page.textContent('#clock-bottom')];
    const stopped = await clocks();
    assert.doesNotMatch(stopped[1], early, 'the time the player thought is taken');
    assert.equal(await page.$$eval('.clock.running', (els) => els.length), 0);
    await page.waitForTimeout(1500);
    assert.deepEqual(await clocks(), stopped);
    await reload(page);
    assert.deepEqual(await clocks(), stopped);
    assert.equal(await page.textContent('#status'), 'White resigns: Black wins.');
    await page.context().close();
  });

  test('a first click on resign alone does not resign', { timeout: 60000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    await page.click('#resign');
    await page.waitForFunction(() => document.querySelector('#resign').textContent === 'Resign', null,
      { timeout: 10000 });
    await page.click('#resign');
    assert.match(await page.textContent('#status'), /Your move\.$/);
    await page.context().close();
  });

  test('abort: until both sides have moved, also during the engine\'s think', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    assert.equal(await page.isDisabled('#abort'), false, 'before any move');
    await playAndWait(page, START, ['e2e4']);
    assert.equal(await page.isDisabled('#abort'), true, 'both sides have moved');
    // The engine thinks on its first move for a minute: abort stops it.
    await page.selectOption('#time', 't60');
    await page.click('.new-game[data-color=black]');
    await page.waitForFunction(() => /\d/.test(document.querySelector('#think-depth').textContent),
      null, { timeout: 30000 });
    const mark = (await conversation(page)).length;
    assert.equal(await page.isDisabled('#abort'), false, 'the engine has not moved yet');
    await page.click('#abort');
    await page.waitForSelector('#status.over');
    assert.equal(await page.textContent('#status'), 'Game aborted.');
    await waitForBestmoves(page, mark, 1);
    await page.waitForTimeout(300);
    assert.deepEqual(await moveList(page), [], 'the stopped search\'s move is dropped');
    assert.equal(await page.textContent('#moves .result'), '*');
    // One move of the engine's, none of the player's: still abortable.
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=black]');
    await waitForPlies(page, 1);
    assert.equal(await page.isDisabled('#abort'), false);
    await page.click('#abort');
    assert.equal(await page.textContent('#status'), 'Game aborted.');
    assert.equal((await moveList(page)).length, 1);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('a draw offered', () => {
  test('accepted when the engine stands worse, declined when it stands better', { timeout: 180000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    // [position, the player's moves, the engine accepts]
    const cases = [
      ['4k3/8/8/8/8/8/PPP5/1Q2K3 w - - 0 1', ['e1d1', 'e1e2'], true],
      ['3qk3/8/8/8/8/8/8/4K3 w - - 0 1', ['e1f2', 'e1f1'], false],
    ];
    for (const [fen, wanted, accept] of cases) {
      await playFrom(page, fen);
      // The engine has not searched this position yet: no.
      await page.click('#offer-draw');
      assert.equal(await page.textContent('#draw-answer'), 'Pelimora declines the draw.', fen);
      assert.equal(await page.isDisabled('#offer-draw'), true, 'one offer a move');
      await playAndWait(page, fen, wanted);
      assert.equal(await page.isDisabled('#offer-draw'), false, 'a new offer after the moves');
      assert.equal(await page.isVisible('#draw-answer'), false);
      await page.click('#offer-draw');
      if (accept) {
        await page.waitForSelector('#status.over');
        assert.equal(await page.textContent('#status'), 'Draw agreed.', fen);
        assert.equal(await page.textContent('#moves .result'), '1/2-1/2');
        assert.equal(await page.isDisabled('#takeback'), true);
      } else {
        assert.equal(await page.textContent('#draw-answer'), 'Pelimora declines the draw.', fen);
        assert.match(await page.textContent('#status'), /Your move\.$/);
        // The game goes on.
        await playAndWait(page, fen, ['f2e2', 'f2g2', 'f1e2', 'f1g2']);
        assert.equal(await page.isDisabled('#offer-draw'), false);
      }
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('at the edge of the rule: a saved game whose engine move scored 0 or 1 cp for it', { timeout: 120000 }, async () => {
    const page = await openPage();
    // The player white, the engine's e7e5 recorded from White's side.
    const cases = [
      [{ cp: 0 }, true],
      [{ cp: -1 }, false],
      [{ cp: 1 }, true],
      [{ mate: -5 }, false],
    ];
    for (const [score, accept] of cases) {
      const game = new Game();
      game.play('e2e4');
      game.play('e7e5', { score, depth: 9 });
      await reloadWith(page, { game: game.toJSON(), human: 'white', level: 't1' });
      assert.deepEqual(await moveList(page), ['e4', 'e5']);
      assert.match(await page.textContent('#status'), /Your move\.$/);
      await page.click('#offer-draw');
      if (accept) assert.equal(await page.textContent('#status'), 'Draw agreed.', JSON.stringify(score));
      else assert.equal(await page.textContent('#draw-answer'), 'Pelimora declines the draw.', JSON.stringify(score));
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
