// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis board in a real browser (Debian's Chromium, playwright-core,
// dist/web served by web/serve.mjs), used as a person uses it: the engine's
// several lines with the evaluation bar and the arrows, a PGN opened (and
// one refused), side lines played, promoted, deleted and exported, a shared
// link opened in another browser, moves typed on the board.
//
//     node web/tests/analysis.browser.test.mjs [--root dist/web] [--out build/web-test]
//
// A screenshot of the analysis board goes to --out.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { parsePgn } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { makeSquare } from 'chessops/util';
import { positionFromFen } from '../src/game.js';
import { readPgn } from '../src/pgnimport.js';
import { MoveTree } from '../src/tree.js';
import { legalMoves } from '../src/keymove.js';
import { whiteShare } from '../src/evalbar.js';
import {
  DESKTOP, clickMove, openPage as openPageWith, out, server, squareCentre, useBrowser, waitForBoard,
} from './page-driver.mjs';

const WAIT = { timeout: 60000 };

useBrowser();

// A page in a browser context of its own (its own storage), at url (the
// page's, or a link to it), with the engine ready; its errors fail the test.
const openPage = (url = server.url) => openPageWith(DESKTOP, { url, timeout: WAIT.timeout });

// The position after a line of SAN moves from fen.
function after_(fen, sans) {
  const pos = positionFromFen(fen).pos;
  for (const san of sans) {
    const move = parseSan(pos, san);
    assert.ok(move, `${san} of ${sans.join(' ')} is legal`);
    pos.play(move);
  }
  return pos;
}

// The main line's moves in the move list, and the side lines' text.
const mainMoves = (page) => page.$$eval('#moves > .move', (els) => els.map((e) => e.textContent));
const sideLines = (page) => page.$$eval('#moves > .variation', (els) => els.map((e) => e.textContent.replace(/\s+/g, ' ').trim()));
const currentMove = (page) => page.$eval('#moves .current', (e) => e.textContent).catch(() => null);

// The engine's lines shown: [{ score, sans }].
function shownLines(page) {
  return page.$$eval('#lines .line[data-line]', (els) => els.map((e) => ({
    score: e.querySelector('.score').textContent,
    sans: [...e.querySelectorAll('.pv-move')].map((m) => m.textContent),
  })));
}

// The arrows on the board, as "orig dest brush".
function boardArrows(page) {
  return page.$$eval('#board svg.cg-shapes g[cgHash]', (els) => els.map((e) => {
    const h = e.getAttribute('cgHash').split(',');
    const brush = h.find((w) => /^pale/.test(w));
    const squares = h.filter((w) => /^[a-h][1-8]$/.test(w));
    return `${squares.join(' ')} ${brush}`;
  }).sort());
}

// The box to open a PGN in, opened.
async function openBox(page) {
  if (!await page.$eval('#pgn-open-box', (d) => d.open)) await page.click('#pgn-open-box summary');
}

async function analyseFen(page, fen) {
  await page.fill('#fen-input', fen);
  await page.click('#fen-analyse');
  await page.waitForSelector('body[data-mode=analysis]');
  await waitForBoard(page, positionFromFen(fen).pos);
}

// Waits for k lines of at least depth d for the position shown.
async function waitForLines(page, k, d) {
  await page.waitForFunction(([k, d]) => document.querySelectorAll('#lines .line[data-line]').length === k
    && Number(document.querySelector('#think-depth').textContent) >= d, [k, d], WAIT);
}

// Stops the analysis and waits for the engine's bestmove: its lines are
// then the last it gave, and stay as they are.
async function stopAnalysis(page) {
  const bestmoves = () => page.$eval('#engine-log', (el) => el.textContent.split('\n').filter((l) => l.startsWith('bestmove')).length);
  const before = await bestmoves();
  await page.click('#analysis-stop');
  await page.waitForFunction((n) => document.querySelector('#engine-log').textContent
    .split('\n').filter((l) => l.startsWith('bestmove')).length > n, before, WAIT);
  await page.waitForSelector('#analysis-go:not([disabled])');
}

const pawns = (text) => (text.startsWith('#') ? Math.sign(Number(text.slice(1))) * 1e6 : Number(text) * 100);

describe('the engine\'s lines', () => {
  test('several lines best first, the bar and the arrows; a line\'s move played; 1 to 5 lines; arrows off', { timeout: 180000 }, async () => {
    const page = await openPage();
    // White mates at once with Ra8; the other moves do not.
    const fen = '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1';
    await analyseFen(page, fen);
    assert.equal(await page.inputValue('#line-count'), '3', 'three lines unless chosen');
    await waitForLines(page, 3, 6);
    let lines = await shownLines(page);
    assert.equal(lines[0].score, '#1');
    assert.deepEqual(lines[0].sans, ['Ra8#']);
    for (const l of lines) after_(fen, l.sans);
    const values = lines.map((l) => pawns(l.score));
    assert.deepEqual([...values].sort((a, b) => b - a), values, `best first: ${lines.map((l) => l.score)}`);
    assert.equal(new Set(lines.map((l) => l.sans[0])).size, 3, 'three different moves');
    // The bar is all white's, the best move a clear arrow, the second a faint one.
    assert.equal(await page.getAttribute('#evalbar', 'data-share'), '1.000');
    assert.equal(await page.textContent('#evalbar .label'), '#1');
    await page.waitForFunction(() => document.querySelectorAll('#board svg.cg-shapes g[cgHash]').length === 2);
    const arrows = await boardArrows(page);
    const second = after_(fen, []).clone();
    const m2 = parseSan(second, lines[1].sans[0]);
    assert.deepEqual(arrows, [`a1 a8 paleBlue`, `${makeSquare(m2.from)} ${makeSquare(m2.to)} paleGrey`].sort());
    const log = await page.textContent('#engine-log');
    assert.match(log, /^> setoption name MultiPV value 3$/m);
    await page.screenshot({ path: path.join(out, 'analysis-lines.png') });

    // Five lines, then one: one arrow.
    await page.selectOption('#line-count', '5');
    await waitForLines(page, 5, 5);
    lines = await shownLines(page);
    for (const l of lines) after_(fen, l.sans);
    await page.selectOption('#line-count', '1');
    await waitForLines(page, 1, 5);
    await page.waitForFunction(() => document.querySelectorAll('#board svg.cg-shapes g[cgHash]').length === 1);
    assert.deepEqual(await boardArrows(page), ['a1 a8 paleBlue']);
    // The switch takes them off, and back.
    await page.uncheck('#arrows');
    await page.waitForFunction(() => !document.querySelector('#board svg.cg-shapes g[cgHash]'));
    await page.check('#arrows');
    await page.waitForFunction(() => document.querySelectorAll('#board svg.cg-shapes g[cgHash]').length === 1);

    // Black to move and mating: the bar is all black's; the board turned,
    // it is still black's share that fills it.
    const black = 'r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1';
    await page.selectOption('#line-count', '2');
    await analyseFen(page, black);
    await waitForLines(page, 2, 5);
    assert.equal(await page.getAttribute('#evalbar', 'data-share'), '0.000');
    assert.equal(await page.textContent('#evalbar .label'), '#-1');
    assert.deepEqual((await shownLines(page))[0].sans, ['Ra1#']);

    // A move of a line, pressed: the line up to it is played. The engine
    // is stopped first (its lines stay), so that the line read is the line
    // pressed: a running search may replace it between the two.
    await analyseFen(page, 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3');
    await waitForLines(page, 2, 8);
    await stopAnalysis(page);
    const line = (await shownLines(page))[1];
    assert.ok(line.sans.length >= 3, `line 2 is ${line.sans.join(' ')}`);
    await page.click('#lines .line[data-line="2"] .pv-move[data-index="2"]');
    await waitForBoard(page, after_('r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3', line.sans.slice(0, 3)));
    assert.deepEqual(await mainMoves(page), line.sans.slice(0, 3));
    // and the engine, once asked again, goes on from there
    await page.click('#analysis-go');
    await waitForLines(page, 2, 4);

    // Back to the game: the engine plays its moves with one line.
    await page.click('#analysis-close');
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=black]');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1, null, WAIT);
    const after = (await page.textContent('#engine-log')).split('\n');
    const last = after.filter((l) => l.startsWith('> setoption name MultiPV')).pop();
    assert.equal(last, '> setoption name MultiPV value 1');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

const GAME = `[Event "Club championship"]
[Site "Town hall"]
[Date "2024.03.01"]
[Round "4"]
[White "Ann"]
[Black "Bob"]
[Result "*"]

{ A game of the fourth round. }
1. e4 e5 2. Nf3 { the usual } (2. f4 exf4 (2... d5) 3. Nf3) 2... Nc6 3. Bb5 a6
4. Ba4 Nf6 *
`;

describe('a PGN opened', () => {
  test('one that cannot be read gets its message, and the game stays; one that can, with its tags, comments and side lines', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=black]');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1, null, WAIT);
    const before = await mainMoves(page);
    await openBox(page);
    await page.fill('#pgn-input', '[Event "x"]\n\n1. e4 e5 2. Nf3 Nc6\n3. Bb5 Nf9 4. O-O *');
    await page.click('#pgn-open');
    await page.waitForSelector('#pgn-error:not([hidden])');
    const message = await page.textContent('#pgn-error');
    assert.match(message, /^This PGN cannot be read\. Line 4, column 8: "Nf9" is not a move\./);
    assert.match(message, /game on the board is kept/);
    assert.equal(await page.getAttribute('body', 'data-mode'), 'play');
    assert.deepEqual(await mainMoves(page), before);
    // An illegal move too.
    await openBox(page);
    await page.fill('#pgn-input', '1. e4 e5 2. Ke3 *');
    await page.click('#pgn-open');
    await page.waitForFunction(() => /Ke3 is not a legal move/.test(document.querySelector('#pgn-error').textContent));
    assert.equal(await page.getAttribute('body', 'data-mode'), 'play');

    // A file chosen.
    await openBox(page);
    await page.setInputFiles('#pgn-file', { name: 'club.pgn', mimeType: 'application/x-chess-pgn', buffer: Buffer.from(GAME) });
    await page.waitForSelector('body[data-mode=analysis]');
    assert.ok(await page.isHidden('#pgn-error'));
    assert.match(await page.textContent('#game-tags .players'), /Ann – Bob/);
    assert.match(await page.textContent('#game-tags'), /Club championship, Town hall, 2024\.03\.01, round 4/);
    assert.deepEqual(await mainMoves(page), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6']);
    assert.deepEqual(await sideLines(page), ['2.f4 exf4 (2...d5) 3.Nf3']);
    const comments = await page.$$eval('#moves .comment', (els) => els.map((e) => e.textContent));
    assert.deepEqual(comments, ['A game of the fourth round.', 'the usual']);
    // It opens at its start, and the keys walk it: End, Left, Home, Right.
    const start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
    await waitForBoard(page, after_(start, []));
    const main = ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6'];
    await page.locator('#board').focus();
    await page.keyboard.press('End');
    await waitForBoard(page, after_(start, main));
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await waitForBoard(page, after_(start, main.slice(0, 6)));
    assert.equal(await currentMove(page), 'a6');
    await page.keyboard.press('Home');
    await waitForBoard(page, after_(start, []));
    await page.keyboard.press('ArrowRight');
    await waitForBoard(page, after_(start, ['e4']));
    // The export keeps the tags, the comments and the side lines.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    const pgn = fs.readFileSync(await download.path(), 'utf8');
    const [parsed] = parsePgn(pgn);
    assert.equal(parsed.headers.get('White'), 'Ann');
    assert.equal(parsed.headers.get('Event'), 'Club championship');
    assert.equal(readPgn(pgn).tree.pgn(), readPgn(GAME).tree.pgn());
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('side lines', () => {
  test('a move from inside the game starts a side line under its move; promoted, deleted, exported, kept across a reload', { timeout: 120000 }, async () => {
    const page = await openPage();
    await openBox(page);
    await page.fill('#pgn-input', GAME);
    await page.click('#pgn-open');
    await page.waitForSelector('body[data-mode=analysis]');
    const start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
    // After 1... e5 the game has 2. Nf3 and 2. f4; d4 is a third way.
    await page.click('#moves > .move:text-is("e5")');
    await waitForBoard(page, after_(start, ['e4', 'e5']));
    await clickMove(page, 'd2d4');
    await waitForBoard(page, after_(start, ['e4', 'e5', 'd4']));
    await page.waitForFunction(() => document.querySelectorAll('#moves > .variation').length === 2);
    assert.deepEqual(await sideLines(page), ['2.f4 exf4 (2...d5) 3.Nf3', '2.d4']);
    assert.equal(await currentMove(page), 'd4');
    // The engine analyses the side line's position.
    await page.waitForFunction(() => Number(document.querySelector('#think-depth').textContent) >= 4, null, WAIT);
    // and a reply on the board continues it
    await clickMove(page, 'e5d4');
    await page.waitForFunction(() => /2\.d4 exd4/.test(document.querySelector('#moves').textContent));
    assert.deepEqual(await mainMoves(page), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6']);
    // The export has it in brackets after the move it replaces.
    let [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    let pgn = fs.readFileSync(await download.path(), 'utf8');
    assert.match(pgn.replace(/\s+/g, ' '), /2\. Nf3 \{ the usual \} \( 2\. f4 exf4 \( 2\.\.\. d5 \) 3\. Nf3 \) \( 2\. d4 exd4 \) 2\.\.\. Nc6/);

    // Promoted: it becomes the main line, the game's moves a side line.
    assert.equal(await page.isEnabled('#line-promote'), true);
    await page.click('#line-promote');
    await page.waitForFunction(() => [...document.querySelectorAll('#moves > .move')].map((e) => e.textContent).join(' ') === 'e4 e5 d4 exd4');
    assert.deepEqual(await mainMoves(page), ['e4', 'e5', 'd4', 'exd4']);
    assert.deepEqual(await sideLines(page), ['2.Nf3 the usual 2...Nc6 3.Bb5 a6 4.Ba4 Nf6', '2.f4 exf4 (2...d5) 3.Nf3']);
    assert.equal(await page.isEnabled('#line-promote'), false, 'the main line cannot go higher');
    await waitForBoard(page, after_(start, ['e4', 'e5', 'd4', 'exd4']));
    // A reload brings back the tree and the move shown.
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', WAIT);
    assert.deepEqual(await mainMoves(page), ['e4', 'e5', 'd4', 'exd4']);
    assert.equal(await currentMove(page), 'exd4');
    await waitForBoard(page, after_(start, ['e4', 'e5', 'd4', 'exd4']));

    // Deleted from d4 on: the game's moves are the main line again.
    await page.click('#moves > .move:text-is("d4")');
    await page.click('#line-delete');
    await page.waitForFunction(() => document.querySelectorAll('#moves > .move').length === 8);
    assert.deepEqual(await mainMoves(page), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6', 'Ba4', 'Nf6']);
    assert.deepEqual(await sideLines(page), ['2.f4 exf4 (2...d5) 3.Nf3']);
    assert.equal(await currentMove(page), 'e5');
    [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    pgn = fs.readFileSync(await download.path(), 'utf8');
    assert.doesNotMatch(pgn, /d4/);
    assert.equal(readPgn(pgn).tree.pgn(), readPgn(GAME).tree.pgn());
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('a shared link', () => {
  test('opens the same analysis in another browser: a game at a side line\'s move, a position', { timeout: 120000 }, async () => {
    const page = await openPage();
    await openBox(page);
    await page.fill('#pgn-input', GAME);
    await page.click('#pgn-open');
    await page.waitForSelector('body[data-mode=analysis]');
    await page.click('#moves .variation .move:text-is("d5")');
    await page.click('#flip');
    await page.click('#share');
    const link = await page.inputValue('#share-link');
    assert.ok(link.startsWith(server.url), link);
    assert.match(link, /#pgn=.*&at=0\.0\.1\.1&orientation=black$/);
    const moves = await page.textContent('#moves');

    // Another browser, with nothing stored.
    const other = await openPage(link);
    await other.waitForSelector('body[data-mode=analysis]');
    assert.equal(await other.textContent('#moves'), moves);
    assert.equal(await currentMove(other), 'd5');
    await waitForBoard(other, after_('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', ['e4', 'e5', 'f4', 'd5']));
    assert.ok(await other.$('#board.cg-wrap.orientation-black'));
    assert.match(await other.textContent('#game-tags .players'), /Ann – Bob/);
    // The analysis runs there, and the address no longer has the link's part.
    await other.waitForFunction(() => Number(document.querySelector('#think-depth').textContent) >= 4, null, WAIT);
    assert.equal(new URL(other.url()).hash, '');
    await other.context().close();

    // A position.
    const fen = '8/8/8/4k3/8/8/4P3/4K3 w - - 0 1';
    await analyseFen(page, fen);
    await page.click('#share');
    const posLink = await page.inputValue('#share-link');
    assert.ok(posLink.endsWith('#fen=8/8/8/4k3/8/8/4P3/4K3+w+-+-+0+1&orientation=black'), posLink);
    const third = await openPage(posLink);
    await third.waitForSelector('body[data-mode=analysis]');
    await waitForBoard(third, positionFromFen(fen).pos);
    await third.context().close();

    // A broken link says so, and the page opens as it was.
    const broken = await openPage(`${server.url}#pgn=1.+e4+Ke7`);
    await broken.waitForSelector('#pgn-error:not([hidden])');
    assert.match(await broken.textContent('#pgn-error'), /The link's game: This PGN cannot be read\. Line 1, column 7/);
    assert.equal(await broken.getAttribute('body', 'data-mode'), 'play');
    await broken.context().close();
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('moves typed on the board', () => {
  test('SAN and UCI played, a wrong or ambiguous one told; in a game and in an analysis', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    // A click on the board gives it the focus.
    const c = await squareCentre(page, 'd5');
    await page.mouse.click(c.x, c.y);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'board');
    await page.keyboard.type('Nf3');
    assert.equal(await page.textContent('#keymove'), 'Move: Nf3');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 2, null, WAIT);
    assert.equal((await mainMoves(page))[0], 'Nf3');

    await analyseFen(page, '4k3/8/8/8/8/2N1N3/8/4K3 w - - 0 1');
    await page.locator('#board').focus();
    const cases = [
      ['Nd5', /Nd5 could be Ncd5 or Ned5: say which\./],
      ['Ke3', /not a legal move/],
      ['Zz9', /is not a move/],
    ];
    for (const [typed, message] of cases) {
      await page.keyboard.type(typed);
      await page.keyboard.press('Enter');
      assert.match(await page.textContent('#keymove'), message, typed);
      assert.deepEqual(await mainMoves(page), [], typed);
    }
    await page.keyboard.type('Ncd5');
    await page.keyboard.press('Enter');
    await page.keyboard.type('e8d7');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#moves > .move').length === 2);
    assert.deepEqual(await mainMoves(page), ['Ncd5', 'Kd7']);
    await waitForBoard(page, positionFromFen('8/3k4/8/3N4/8/4N3/8/4K3 w - - 2 2').pos);
    // Left goes back, and a move typed there starts a side line.
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.type('Kf7');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#moves > .variation').length === 1);
    assert.deepEqual(await sideLines(page), ['1...Kf7']);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('a game looked at as a player does', () => {
  test('pasted, walked to move 20 with the keys, a move of one\'s own typed there: three answers, the bar, the arrows', { timeout: 120000 }, async () => {
    // A game of 48 plies, the same on every run: the moves picked by a
    // fixed rule among the legal ones, none ending the game.
    const tree = new MoveTree();
    let node = tree.root;
    for (let i = 0; node.ply < 48; i++) {
      const moves = legalMoves(node.pos).filter((m) => {
        const next = tree.play(node, m.uci);
        const ends = tree.outcome(next);
        tree.remove(next);
        return !ends;
      });
      node = tree.play(node, moves[(i * 7 + 3) % moves.length].uci);
    }
    tree.headers.set('White', 'Ann');
    tree.headers.set('Black', 'Bob');
    const page = await openPage();
    await openBox(page);
    await page.fill('#pgn-input', tree.pgn());
    await page.click('#pgn-open');
    await page.waitForSelector('body[data-mode=analysis]');
    await page.locator('#board').focus();
    for (let i = 0; i < 38; i++) await page.keyboard.press('ArrowRight');
    const at = tree.mainline()[37];
    await waitForBoard(page, at.pos);
    // White's 20th move: not the game's.
    const own = legalMoves(at.pos).find((m) => m.uci !== at.children[0].uci && !tree.outcome(tree.play(at, m.uci)));
    const ownNode = tree.play(at, own.uci);
    await page.keyboard.type(ownNode.san);
    await page.keyboard.press('Enter');
    await waitForBoard(page, ownNode.pos);
    await page.waitForFunction(() => document.querySelectorAll('#moves > .variation').length === 1);
    assert.match((await sideLines(page))[0], new RegExp(`^20\\.${ownNode.san.replace(/[+]/g, '\\+')}`));
    await waitForLines(page, 3, 6);
    const lines = await shownLines(page);
    for (const l of lines) {
      const pos = ownNode.pos.clone();
      for (const san of l.sans) {
        const m = parseSan(pos, san);
        assert.ok(m, `${san} of ${l.sans.join(' ')}`);
        pos.play(m);
      }
    }
    // The bar is the best line's score as White's share (read at once: the
    // next depth may change both).
    const [best, share] = await page.evaluate(() => [document.querySelector('#lines .line[data-line="1"] .score').textContent,
      Number(document.querySelector('#evalbar').dataset.share)]);
    const want = best.startsWith('#') ? Number(Number(best.slice(1)) > 0) : whiteShare({ cp: Math.round(Number(best) * 100) });
    assert.ok(Math.abs(share - want) < 0.01, `the bar at ${share} for ${best}`);
    await page.waitForFunction(() => document.querySelectorAll('#board svg.cg-shapes g[cgHash]').length === 2);
    await page.screenshot({ path: path.join(out, 'analysis-game.png') });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
