// SPDX-License-Identifier: GPL-3.0-or-later
// The game review on the page, in Debian's Chromium driven by
// playwright-core against dist/web: a PGN opened and reviewed through the
// page's button (the blunder marked, the better move and its arrow beside
// the one played, the summary, the step to the mistake, the PGN export
// with the review); a game played on the board reviewed, stopped, resumed
// and kept across reloads; a review on a pool of three engines (a machine
// of four cores), stopped and resumed.
//
//     node web/tests/review.browser.test.mjs [--root dist/web] [--out build/web-test]
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseComment, parsePgn } from 'chessops/pgn';
import { Game } from '../src/game.js';
import {
  DESKTOP, PHONE, browser, chromiumPath, clickMove, explained, moveList, out, ready, reload, screenshot, server,
  useBrowser, waitForBoard, waitForPlies,
} from './page-driver.mjs';

if (!chromiumPath()) {
  console.log('chromium is not installed (tests/setup-deps.sh installs it): skipped');
  process.exit(77);
}

useBrowser();

// The page on a machine of that many cores, whatever this one has (the
// review runs one engine fewer, at most three: two cores, the page's
// engine alone, as on any small machine). Each Worker the page starts is
// noted in window.workers: its bestmoves, and whether it was ended.
async function openPage(options = DESKTOP, cores = 2) {
  const context = await browser.newContext({ ...options, acceptDownloads: true });
  await context.addInitScript((n) => {
    Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => n, configurable: true });
    const Base = window.Worker;
    window.workers = [];
    window.Worker = class extends Base {
      constructor(...args) {
        super(...args);
        this.noted = { bestmoves: 0, ended: false };
        window.workers.push(this.noted);
        this.addEventListener('message', ({ data }) => {
          if (typeof data?.line === 'string' && data.line.startsWith('bestmove')) this.noted.bestmoves++;
        });
      }

      terminate() {
        this.noted.ended = true;
        super.terminate();
      }
    };
  }, cores);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(server.url);
  await ready(page);
  return page;
}

// The review over, its doubtful marks checked too: nothing changes after it.
// The review's deeper checks take a while on a slow or loaded host.
const reviewDone = (page, timeout = 300000) => explained(page,
  page.waitForSelector('#review-panel[data-done=true]', { timeout }));

// How many moves of the list the review has judged; its progress bar's value and max.
const reviewed = (page) => page.$$eval('#moves .move:not(.unreviewed)', (els) => els.length);
const progress = (page) => page.$eval('#review-progress', (e) => [e.value, e.max]);

// A PGN pasted and opened on the page's own controls.
async function openPgn(page, text, tap = false) {
  if (!await page.$eval('#pgn-open-box', (d) => d.open)) {
    if (tap) await page.tap('#pgn-open-box summary');
    else await page.click('#pgn-open-box summary');
  }
  await page.fill('#pgn-input', text);
  if (tap) await page.tap('#pgn-open');
  else await page.click('#pgn-open');
  await page.waitForSelector('body[data-mode=analysis]');
}

const SCHOLAR = '[Event "Test"]\n[White "A"]\n[Black "B"]\n[Result "1-0"]\n\n'
  + '1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n';

describe('the review of an opened PGN', () => {
  test('the blunder marked, the better move beside it, the summary, the export', { timeout: 400000 }, async () => {
    const page = await openPage();
    await openPgn(page, SCHOLAR);
    await page.click('#review-start');
    await page.waitForSelector('body[data-mode=review]');
    // The moves reviewed so far are shown as the review goes.
    const seen = new Set();
    for (;;) {
      const n = await reviewed(page);
      seen.add(n);
      if (/^All 7 moves/.test(await page.textContent('#review-count'))) break;
      await page.waitForTimeout(20);
    }
    await reviewDone(page);
    assert.ok(seen.size >= 3, `the list filled in steps: ${[...seen]}`);
    const [value, max] = await progress(page);
    assert.equal(value, max);
    assert.equal(max, 7, 'the mate on the board needs no search');
    const list = await moveList(page);
    assert.equal(list[5], 'Nf6??', list.join(' '));
    assert.equal(list.filter((m) => /\?\?$/.test(m)).length, 1, list.join(' '));
    assert.equal(await page.$$eval('#graph .dot.blunder', (els) => els.length), 1);
    const black = await page.$eval('#review-summary tr[data-color=black]', (r) => ({
      blunders: r.querySelector('.n-blunder').textContent, loss: r.querySelector('.n-loss').textContent,
    }));
    assert.equal(black.blunders, '1');
    assert.match(black.loss, /^\d+\.\d%$/);
    const accuracy = await page.$$eval('#review-summary .n-accuracy', (els) => els.map((e) => e.textContent));
    assert.equal(accuracy.length, 2);
    assert.ok(accuracy.every((a) => /^\d+\.\d%$/.test(a)), accuracy.join(' '));
    assert.ok(parseFloat(accuracy[1]) < parseFloat(accuracy[0]), `black, who blundered, is the less accurate: ${accuracy}`);

    // The steps to the blunder, from the start: by way of 3. Qh5 where the
    // review marks it (its judging evaluation thinks less of the early
    // queen than Stockfish, which leaves it unmarked).
    await page.click('#nav-first');
    await page.click('#review-next');
    await page.waitForSelector('#board[data-ply="5"], #board[data-ply="6"]');
    if (await page.getAttribute('#board', 'data-ply') === '5') {
      assert.match(await page.textContent('#review-move'), /3\. Qh5\?!/);
      await page.click('#review-next');
      await page.waitForSelector('#board[data-ply="6"]');
    }
    const text = await page.textContent('#review-move');
    assert.match(text, /3\.\.\. Nf6\?\? Blunder: allows mate in 1; lost/);
    assert.match(text, /Better was \S+: 3\.\.\. \S+/);
    assert.match(text, /The answer to Nf6: 4\. Qxf7#/);
    // The move played and the better one, as arrows on the board.
    const arrows = (await page.getAttribute('#board', 'data-arrows')).split(' ');
    assert.equal(arrows[0], 'g8f6');
    assert.equal(arrows.length, 2);
    assert.notEqual(arrows[1], 'g8f6');
    assert.equal(await page.$$eval('#board svg.cg-shapes line', (els) => els.length), 2, 'two arrows drawn');
    assert.match(await page.textContent('#status'), /Nf6\?\? Blunder/);
    await page.screenshot({ path: path.join(out, 'review-desktop.png') });
    assert.ok(await page.isDisabled('#review-next'), 'no mistake after it');

    // The PGN carries the review, for another program.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    const pgn = fs.readFileSync(await download.path(), 'utf8');
    fs.writeFileSync(path.join(out, 'review.pgn'), pgn);
    const [back] = parsePgn(pgn);
    assert.equal(back.headers.get('Event'), 'Test');
    const nodes = [...back.moves.mainlineNodes()];
    assert.deepEqual(nodes[5].data.nags, [4]);
    const comment = parseComment(nodes[5].data.comments.at(-1));
    assert.match(comment.text, /^Blunder: allows mate in 1\. \S+ was best\.$/);
    assert.deepEqual(comment.evaluation && comment.evaluation.mate, 1);
    assert.equal(nodes[4].children.length, 2, 'the better line as a variation');
    assert.equal(nodes[4].children[1].data.san, arrowSan(arrows[1]));
    assert.ok(parseComment(nodes[0].data.comments[0]).evaluation, 'a score on the first move');

    await page.click('#review-close');
    await page.waitForSelector('body[data-mode=analysis]');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// The first 20 plies of Kasparov - Topalov, Wijk aan Zee 1999.
const OPENING_20 = '[Event "Hoogovens"]\n[White "Kasparov, Garry"]\n[Black "Topalov, Veselin"]\n[Result "*"]\n\n'
  + '1. e4 d6 2. d4 Nf6 3. Nc3 g6 4. Be3 Bg7 5. Qd2 c6 6. f3 b5 7. Nge2 Nbd7 8. Bh6 Bxh6 9. Qxh6 Bb7 10. a3 e5 *\n';

describe('the review on a pool of engines', () => {
  test('three engines on four cores: the deeper budget, stopped with the extra engines ended, resumed to its end', { timeout: 500000 }, async () => {
    const page = await openPage(DESKTOP, 4);
    await openPgn(page, OPENING_20);
    await page.click('#review-start');
    await page.waitForSelector('body[data-mode=review]');
    await explained(page, page.waitForFunction(() => document.querySelectorAll('#moves .move:not(.unreviewed)').length >= 2,
      null, { timeout: 180000 }));
    await page.click('#review-stop');
    await page.waitForSelector('#review-resume:not([disabled])');
    assert.match(await page.textContent('#review-count'), /stopped/);
    // The page's engine and two for the review; those two end with the walk.
    await explained(page, page.waitForFunction(() => window.workers.length === 3
      && window.workers.slice(1).every((w) => w.ended), null, { timeout: 60000 }));
    const stoppedAt = await reviewed(page);
    assert.ok(stoppedAt < 20, `stopped at ${stoppedAt}`);

    await page.click('#review-resume');
    await reviewDone(page);
    assert.match(await page.textContent('#review-count'), /^All 20 moves reviewed, at depth 13 in \d+% of the positions; \d+ checked deeper$/);
    const [value, max] = await progress(page);
    assert.equal(value, max);
    assert.equal(max, 21);
    assert.equal(await reviewed(page), 20);
    const workers = await page.evaluate(() => window.workers);
    assert.equal(workers.length, 5, 'two more for the resumed walk');
    assert.ok(!workers[0].ended, 'the page\'s own engine stays');
    assert.ok(workers.slice(1).every((w) => w.ended), 'the review\'s engines ended with it');
    assert.ok(workers.slice(3).every((w) => w.bestmoves > 0), `the resumed walk's extra engines searched: ${JSON.stringify(workers)}`);
    // The page's engine searched at the budget of three, with the review's table.
    const log = await page.textContent('#engine-log');
    assert.match(log, /> go depth 13 movetime 2000/);
    assert.match(log, /> setoption name Hash value 64/);
    assert.doesNotMatch(log, /> go depth 11 movetime 1000/);

    // Kept across a reload, done; the game's analysis goes on on the page's engine alone.
    const marks = await moveList(page);
    await reload(page);
    await page.waitForSelector('body[data-mode=review]');
    assert.deepEqual(await moveList(page), marks);
    assert.match(await page.textContent('#review-count'), /^All 20 moves/);
    await page.click('#review-close');
    await page.waitForSelector('body[data-mode=analysis]');
    assert.equal(await page.evaluate(() => window.workers.length), 1, 'after the reload: the page\'s engine alone');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// The SAN of black's better move at move 3 from its UCI.
function arrowSan(uci) {
  const game = new Game();
  for (const m of 'e2e4 e7e5 f1c4 b8c6 d1h5'.split(' ')) game.play(m);
  return game.play(uci);
}

describe('the review of a game played', () => {
  test('going on across a reload, stopped, kept stopped across a reload, resumed, and kept when done', { timeout: 500000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    // The player's moves, each legal whatever the engine answers.
    for (const [i, uci] of ['a2a3', 'h2h3', 'a3a4', 'h3h4'].entries()) {
      await clickMove(page, uci);
      await explained(page, page.waitForFunction((n) => document.querySelectorAll('#moves .move').length === n,
        2 * (i + 1), { timeout: 180000 }));
    }
    const played = await moveList(page);
    assert.equal(played.length, 8);
    await page.click('#review-start');
    await page.waitForSelector('body[data-mode=review]');
    await explained(page, page.waitForFunction(() => document.querySelectorAll('#moves .move:not(.unreviewed)').length >= 1,
      null, { timeout: 180000 }));
    // A reload during the review: it goes on by itself from where it was.
    const before = await reviewed(page);
    await reload(page);
    await page.waitForSelector('body[data-mode=review]');
    assert.ok(await reviewed(page) >= before);
    await explained(page, page.waitForFunction((n) => document.querySelectorAll('#moves .move:not(.unreviewed)').length > n,
      before, { timeout: 180000 }));
    await page.click('#review-stop');
    await page.waitForSelector('#review-resume:not([disabled])');
    assert.match(await page.textContent('#review-count'), /stopped/);
    const stoppedAt = await reviewed(page);
    const [value, max] = await progress(page);
    assert.ok(stoppedAt < 8 && value < max, `stopped at ${stoppedAt}, ${value} of ${max} positions`);
    await page.waitForTimeout(1500);
    assert.equal(await reviewed(page), stoppedAt, 'nothing more once stopped');

    // A reload brings the review back, stopped where it was.
    await reload(page);
    await page.waitForSelector('body[data-mode=review]');
    assert.equal(await reviewed(page), stoppedAt);
    assert.deepEqual((await moveList(page)).map((m) => m.replace(/[?!]+$/, '')), played);
    assert.ok(await page.isEnabled('#review-resume'));

    await page.click('#review-resume');
    await reviewDone(page);
    const marks = await moveList(page);
    const summary = await page.textContent('#review-summary');
    // The player's edge pawn moves lost something; the engine's own moves
    // are its best.
    await reload(page);
    await page.waitForSelector('body[data-mode=review]');
    assert.deepEqual(await moveList(page), marks);
    assert.equal(await page.textContent('#review-summary'), summary);
    assert.match(await page.textContent('#review-count'), /^All 8 moves/);
    assert.ok(await page.isDisabled('#review-resume'));

    // Back to the game, which goes on; the export of it carries the review.
    await page.click('#review-close');
    await page.waitForSelector('body[data-mode=play]');
    assert.deepEqual(await moveList(page), played);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    const [back] = parsePgn(fs.readFileSync(await download.path(), 'utf8'));
    const evals = [...back.moves.mainlineNodes()].map((n) => (n.data.comments || [])
      .map(parseComment).find((c) => c.evaluation));
    assert.equal(evals.filter(Boolean).length, 8, 'every move has its score');
    assert.equal(back.headers.get('White'), 'You');
    // Reviewing it again shows the review at once.
    await page.click('#review-start');
    await page.waitForSelector('body[data-mode=review]');
    assert.deepEqual(await moveList(page), marks);
    assert.match(await page.textContent('#review-count'), /^All 8 moves/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the review on a phone', () => {
  test('a hung queen: the panel within the screen, the step to the blunder, its arrows', { timeout: 400000 }, async () => {
    const page = await openPage(PHONE);
    await openPgn(page, '1. e4 e5 2. Nf3 Qh4 3. Nxh4 *', true);
    await page.tap('#review-start');
    await reviewDone(page);
    await page.tap('#review-next');
    await page.waitForSelector('#board[data-ply="4"]');
    assert.equal((await moveList(page))[3], 'Qh4??');
    assert.match(await page.textContent('#review-move'), /The answer to Qh4: 3\. Nxh4/);
    assert.equal((await page.getAttribute('#board', 'data-arrows')).split(' ')[0], 'd8h4');
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 390, `the page is ${width} px wide`);
    await page.screenshot({ path: path.join(out, 'review-phone.png'), fullPage: true });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// The text of an element once it has changed from what it was.
async function textAfter(page, selector, old, timeout = 180000) {
  await page.waitForFunction(([sel, was]) => document.querySelector(sel).textContent !== was, [selector, old], { timeout });
  return page.textContent(selector);
}

describe('practice from a reviewed game', () => {
  test('the mistake\'s position, a wrong move refused, the solution, the right move, across reloads', { timeout: 500000 }, async () => {
    const page = await openPage();
    await openPgn(page, SCHOLAR);
    // The player is the side at the board's foot: Black here, and White's
    // moves (3. Qh5, which the review may mark) are the opponent's.
    await page.click('#flip');
    await page.click('#review-start');
    await reviewDone(page);
    await page.click('#review-practice');
    await page.waitForSelector('body[data-mode=practice]');
    assert.equal(await page.textContent('#practice-count'), 'Exercise 1 of 1');
    assert.match(await page.textContent('#practice-task'), /^Black played 3\.\.\. Nf6\?\? here\. Find a better move\.$/);
    assert.ok(await page.$('#board.cg-wrap.orientation-black'), 'the board seen from the mover\'s side');
    await waitForBoard(page, positionAt('e2e4 e7e5 f1c4 b8c6 d1h5'));

    // The game's own move, at once; a move that allows the mate, checked by the engine.
    await clickMove(page, 'g8f6');
    await page.waitForSelector('#practice-answer[data-state=wrong]');
    assert.equal(await page.textContent('#practice-answer'), 'Nf6 is the move of the game. Try again.');
    const wrong = await page.textContent('#practice-answer');
    await waitForBoard(page, positionAt('e2e4 e7e5 f1c4 b8c6 d1h5'));
    await clickMove(page, 'a7a6');
    const verdict = await textAfter(page, '#practice-answer', wrong);
    if (/checking/.test(verdict)) await page.waitForFunction(() => !/checking/.test(document.querySelector('#practice-answer').textContent));
    assert.match(await page.textContent('#practice-answer'), /^a6 is not good enough: it loses \d+\.\d% of a point\. Try again\.$/);
    await screenshot(page, 'practice-wrong.png');

    // Across a reload: the same exercise, its answer and its tries.
    await reload(page);
    await page.waitForSelector('body[data-mode=practice]');
    assert.match(await page.textContent('#practice-count'), /^Exercise 1 of 1 \(tried 2 times, solved 0\)$/);
    assert.match(await page.textContent('#practice-answer'), /^a6 is not good enough/);
    await waitForBoard(page, positionAt('e2e4 e7e5 f1c4 b8c6 d1h5'));

    // The solution and its line, as an arrow too; then that move is right.
    await page.click('#practice-solution');
    await page.waitForSelector('#practice-line:not([hidden])');
    assert.match(await page.textContent('#practice-line'), /^Best was (\S+): 3\.\.\. \1/);
    const [best] = (await page.getAttribute('#board', 'data-arrows')).split(' ');
    assert.equal(best.length, 4);
    await clickMove(page, best);
    await page.waitForSelector('#practice-answer[data-state=right]');
    assert.match(await page.textContent('#practice-answer'), /is right/);
    await page.click('#practice-next');
    await page.waitForSelector('#practice-panel[data-state=done]');
    assert.equal(await page.textContent('#practice-count'), 'All 1 done.');
    await reload(page);
    await page.waitForSelector('#practice-panel[data-state=done]');
    await page.click('#practice-close');
    await page.waitForSelector('body[data-mode=review]');

    // Every reviewed game's mistakes: Black's, the player's, the one here.
    await page.click('#review-close');
    await page.waitForSelector('body[data-mode=analysis]');
    if (!await page.$eval('#archive-box', (d) => d.open)) await page.click('#archive-box summary');
    await page.waitForSelector('#practice-all:not([disabled])');
    assert.match(await page.textContent('#practice-all'), /\(1\)$/);
    await page.click('#practice-all');
    await page.waitForSelector('body[data-mode=practice]');
    assert.match(await page.textContent('#practice-task'), /Nf6\?\?/);
    assert.match(await page.textContent('#practice-count'), /solved 1/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the games kept, and the PGN of a reviewed game on a clock', () => {
  test('a game played on a clock and resigned is kept across a reload, reviewed from the list; its PGN read back', { timeout: 500000 }, async () => {
    const page = await openPage();
    // The clock is a time control of its own where the page has one, else a level.
    await page.selectOption(await page.$('#time') ? '#time' : '#level', 'c3+2');
    await page.click('.new-game[data-color=white]');
    for (const [i, uci] of ['d2d4', 'c1f4'].entries()) {
      await clickMove(page, uci);
      await waitForPlies(page, 2 * (i + 1));
    }
    await page.click('#resign');
    await page.click('#resign');
    await page.waitForSelector('#status.over');
    if (!await page.$eval('#archive-box', (d) => d.open)) await page.click('#archive-box summary');
    await page.waitForSelector('#archive-box[data-games="1"]');
    assert.match(await page.textContent('#archive-list li'), /You – Pelimora 0-1 \(2 moves\)/);
    const played = await moveList(page);

    // The game's own PGN: the time left after each move.
    const own = await downloadPgn(page);
    const ownNodes = [...parsePgn(own)[0].moves.mainlineNodes()];
    assert.equal(ownNodes.length, 4);
    for (const n of ownNodes) {
      const clocks = (n.data.comments || []).map(parseComment).filter((c) => c.clock !== undefined);
      assert.equal(clocks.length, 1, `one [%clk] on ${n.data.san}: ${own}`);
      assert.ok(clocks[0].clock > 100 && clocks[0].clock <= 182, `${clocks[0].clock} s left`);
    }

    await reload(page);
    if (!await page.$eval('#archive-box', (d) => d.open)) await page.click('#archive-box summary');
    await page.waitForSelector('#archive-box[data-games="1"]');
    await page.click('#archive-list button[data-game="0"]');
    await page.waitForSelector('body[data-mode=review]');
    assert.deepEqual((await moveList(page)).map((m) => m.replace(/[?!]+$/, '')), played);
    await reviewDone(page);

    // The reviewed PGN: one evaluation a comment, the review's; the clock kept; the marks as NAGs.
    const pgn = await downloadPgn(page);
    fs.writeFileSync(path.join(out, 'review-clock.pgn'), pgn);
    assert.doesNotMatch(pgn, /\{[^}]*[+-]\d+\.\d\d\/\d+/, 'no score of the game\'s own left');
    const nodes = [...parsePgn(pgn)[0].moves.mainlineNodes()];
    for (const n of nodes) {
      const comments = (n.data.comments || []).map(parseComment);
      assert.equal(comments.filter((c) => c.evaluation).length, 1, `one evaluation on ${n.data.san}`);
      assert.equal(comments.filter((c) => c.clock !== undefined).length, 1, `one clock on ${n.data.san}`);
      assert.ok((n.data.comments || []).every((c) => (c.match(/%eval/g) || []).length <= 1));
      assert.ok((n.data.nags || []).every((nag) => [2, 4, 6].includes(nag)));
    }
    // pgn-extract, another program, reads it back whole.
    const extract = ['/usr/games/pgn-extract', '/usr/bin/pgn-extract'].find((f) => fs.existsSync(f));
    if (extract) {
      const file = path.join(out, 'review-clock.pgn');
      const r = spawnSync(extract, [file], { encoding: 'utf8' });
      assert.match(r.stderr, /1 game matched out of 1/, r.stderr);
      assert.doesNotMatch(r.stderr, /Failed|error/i, r.stderr);
      assert.match(r.stdout, /\[%eval [^\]]+\]/);
      assert.match(r.stdout, /\[%clk \d+:\d\d:\d\d\]/);
    } else {
      console.log('pgn-extract is not installed (tests/setup-deps.sh installs it): its part skipped');
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

async function downloadPgn(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
  return fs.readFileSync(await download.path(), 'utf8');
}

// The position after a line of UCI moves from the start.
function positionAt(line) {
  const game = new Game();
  for (const m of line.split(' ')) game.play(m);
  return game.position();
}
