// SPDX-License-Identifier: GPL-3.0-or-later
// The game review on the page, in Debian's Chromium driven by
// playwright-core against dist/web: a PGN opened and reviewed through the
// page's button (the blunder marked, the better move and its arrow beside
// the one played, the summary, the step to the mistake, the PGN export
// with the review); a game played on the board reviewed, stopped, resumed
// and kept across reloads.
//
//     node web/tests/review.browser.test.mjs [--root dist/web] [--out build/web-test]
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { parseComment, parsePgn } from 'chessops/pgn';
import { Game } from '../src/game.js';
import {
  PHONE, chromiumPath, clickMove, moveList, openPage, out, reload, useBrowser,
} from './page-driver.mjs';

if (!chromiumPath()) {
  console.log('chromium is not installed (tests/setup-deps.sh installs it): skipped');
  process.exit(77);
}

useBrowser();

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
  test('the blunder marked, the better move beside it, the summary, the export', { timeout: 180000 }, async () => {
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

    // The step to the mistake, from the start.
    await page.click('#nav-first');
    await page.click('#review-next');
    await page.waitForSelector('#board[data-ply="6"]');
    const text = await page.textContent('#review-move');
    assert.match(text, /3\.\.\. Nf6\?\? Blunder/);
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
    assert.match(comment.text, /^Blunder\. \S+ was best\.$/);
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

// The SAN of black's better move at move 3 from its UCI.
function arrowSan(uci) {
  const game = new Game();
  for (const m of 'e2e4 e7e5 f1c4 b8c6 d1h5'.split(' ')) game.play(m);
  return game.play(uci);
}

describe('the review of a game played', () => {
  test('going on across a reload, stopped, kept stopped across a reload, resumed, and kept when done', { timeout: 300000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    // The player's moves, each legal whatever the engine answers.
    for (const [i, uci] of ['a2a3', 'h2h3', 'a3a4', 'h3h4'].entries()) {
      await clickMove(page, uci);
      await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length === n, 2 * (i + 1),
        { timeout: 60000 });
    }
    const played = await moveList(page);
    assert.equal(played.length, 8);
    await page.click('#review-start');
    await page.waitForSelector('body[data-mode=review]');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move:not(.unreviewed)').length >= 1,
      null, { timeout: 60000 });
    // A reload during the review: it goes on by itself from where it was.
    const before = await reviewed(page);
    await reload(page);
    await page.waitForSelector('body[data-mode=review]');
    assert.ok(await reviewed(page) >= before);
    await page.waitForFunction((n) => document.querySelectorAll('#moves .move:not(.unreviewed)').length > n,
      before, { timeout: 60000 });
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
    await page.waitForFunction(() => /^All 8 moves/.test(document.querySelector('#review-count').textContent),
      null, { timeout: 120000 });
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
  test('a hung queen: the panel within the screen, the step to the blunder, its arrows', { timeout: 120000 }, async () => {
    const page = await openPage(PHONE);
    await openPgn(page, '1. e4 e5 2. Nf3 Qh4 3. Nxh4 *', true);
    await page.tap('#review-start');
    await page.waitForFunction(() => /^All 5 moves/.test(document.querySelector('#review-count').textContent),
      null, { timeout: 60000 });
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
