// SPDX-License-Identifier: GPL-3.0-or-later
// What a clock game on the page has besides the moves, in a real browser
// (Debian's Chromium through playwright-core, against dist/web served by
// web/serve.mjs), with real clicks: a premove made while the engine thinks
// and played when its move arrives, the moves' sounds and their switch
// kept across a reload, the material difference beside each side, the
// FEN of the position looked at, copied, and the opening's name in an
// analysis.
//
//     node web/tests/play.browser.test.mjs [--root dist/web] [--out build/web-test]
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { Game, fenOf } from '../src/game.js';
import {
  PHONE, clickMove, moveList, openPage, reload, screenshot, squareCentre, useBrowser, waitForPlies,
} from './page-driver.mjs';

useBrowser();

const START = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// The squares chessground marks as those of the premove set (it hides the
// squares it no longer needs rather than removing them).
const premoveSquares = () => [...document.querySelectorAll('#board square.current-premove')]
  .filter((el) => el.style.display !== 'none').length;

describe('premove', () => {
  test('made while the engine thinks, played the moment its move arrives', { timeout: 120000 }, async () => {
    const page = await openPage();
    // A minute a move: the engine thinks until "move now".
    await page.selectOption('#time', 't60');
    await page.click('.new-game[data-color=white]');
    await clickMove(page, 'e2e4');
    await page.waitForFunction(() => /\d/.test(document.querySelector('#think-depth').textContent)
      && document.querySelector('#status').textContent === 'Pelimora is thinking…', null, { timeout: 30000 });
    await clickMove(page, 'd2d4');
    // Set, not played: the board shows it on its two squares.
    await page.waitForFunction(`(${premoveSquares})() === 2`);
    assert.deepEqual(await moveList(page), ['e4']);
    await screenshot(page, 'play-premove.png');
    await page.click('#move-now');
    await waitForPlies(page, 3);
    const moves = await moveList(page);
    assert.equal(moves[2], 'd4', moves.join(' '));
    // The engine thinks on the move after the premove.
    assert.equal(await page.textContent('#status'), 'Pelimora is thinking…');
    await page.waitForFunction(`(${premoveSquares})() === 0`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('one that is not legal once the reply is on the board is dropped', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't60');
    await page.click('.new-game[data-color=white]');
    await clickMove(page, 'e2e4');
    await page.waitForFunction(() => /\d/.test(document.querySelector('#think-depth').textContent), null, { timeout: 30000 });
    // A pawn's capture on g3, where no black piece can be after one move.
    await clickMove(page, 'f2g3');
    await page.waitForFunction(`(${premoveSquares})() === 2`);
    await page.click('#move-now');
    await waitForPlies(page, 2);
    await page.waitForTimeout(300);
    assert.equal((await moveList(page)).length, 2);
    assert.match(await page.textContent('#status'), /Your move\.$/);
    await page.waitForFunction(`(${premoveSquares})() === 0`);
    // The board takes the player's move as ever.
    await clickMove(page, 'd2d4');
    await waitForPlies(page, 3);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// The sounds played so far, as the page counts them.
const sounds = async (page) => page.evaluate(() => ({
  count: Number(document.body.dataset.sounds || 0), last: document.body.dataset.lastSound || null,
}));

describe('the sounds', () => {
  test('a sound for each move, by its kind; the switch kept across a reload', { timeout: 120000 }, async () => {
    const page = await openPage();
    assert.equal(await page.isChecked('#sounds'), true, 'on at first');
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    await clickMove(page, 'e2e4');
    await waitForPlies(page, 2);
    await page.waitForFunction(() => document.body.dataset.sounds === '2');
    // The player's move and the engine's reply, neither a capture nor a check.
    assert.equal((await sounds(page)).last, 'move');
    await page.click('#sounds');
    await reload(page);
    assert.equal(await page.isChecked('#sounds'), false, 'off after a reload');
    const before = await sounds(page);
    await clickMove(page, 'd2d4');
    await waitForPlies(page, 4);
    await page.waitForTimeout(200);
    assert.deepEqual(await sounds(page), before, 'no sound while off');
    await page.click('#sounds');
    await reload(page);
    assert.equal(await page.isChecked('#sounds'), true, 'on again after a reload');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the material and the FEN', () => {
  test('the material beside each side, the FEN of the position looked at, copied', { timeout: 120000 }, async () => {
    const page = await openPage(PHONE);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    // White has a knight and a pawn more, black a bishop.
    const fen = 'r3kb2/pp6/8/8/8/8/PPP5/1N2K2R w - - 0 1';
    await page.fill('#fen-input', fen);
    await page.click('#fen-analyse');
    await page.waitForSelector('body[data-mode=analysis]');
    assert.equal(await page.inputValue('#fen-shown'), fen);
    // White below: white's lead beside it, black's above.
    assert.equal(await page.textContent('#material-bottom'), '♞♟ +1');
    assert.equal(await page.textContent('#material-top'), '♝');
    await clickMove(page, 'h1h8');
    await page.waitForFunction(() => document.querySelector('#moves .move'));
    const after = new Game(fen);
    after.play('h1h8');
    assert.equal(await page.inputValue('#fen-shown'), fenOf(after.position()));
    // Back a move: the FEN of the position looked at.
    await page.click('#nav-back');
    assert.equal(await page.inputValue('#fen-shown'), fen);
    await page.click('#fen-copy');
    await page.waitForFunction(() => document.querySelector('#fen-copy').textContent === 'Copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), fen);
    await screenshot(page, 'play-material-fen-phone.png');
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 390, `the page is ${width} px wide`);
    // The opening's name in an analysis: of the position set up, then of a move from it.
    assert.equal(await page.isVisible('#opening'), false);
    await page.fill('#fen-input', 'r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3');
    await page.click('#fen-analyse');
    await page.waitForFunction(() => document.querySelector('#opening').textContent === 'C60 Ruy Lopez');
    await clickMove(page, 'a7a6');
    await page.waitForFunction(() => document.querySelector('#opening').textContent === 'C70 Ruy Lopez: Morphy Defense');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
