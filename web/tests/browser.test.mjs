// SPDX-License-Identifier: GPL-3.0-or-later
// The page in a real browser: Debian's Chromium, driven by playwright-core,
// against dist/web served by web/serve.mjs. A person's pointer and taps on
// the board, the page's own buttons; every engine move is checked legal and
// found on the board, the move list and the PGN against the moves played.
//
//     node web/tests/browser.test.mjs [--root dist/web] [--out build/web-test]
//
// Screenshots of the board mid-game (desktop and phone) go to --out.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { parsePgn } from 'chessops/pgn';
import { parseSan, makeSanAndPlay } from 'chessops/san';
import { Game, legalMove, outcomeText, positionFromFen, uciOf } from '../src/game.js';
import {
  DESKTOP, PHONE, bare, boardOf, boardOnPage, browser, moveList, openPage, out, reloadWith, same, screenshot,
  squareCentre, useBrowser, waitForBoard, waitForPlies,
} from './page-driver.mjs';

const LONG = 60000; // the think that "move now" cuts short

useBrowser({ withBare: true });

// A move made as a person makes it: 'click' (the piece, then its square),
// 'drag' (press, move, release) or 'tap' (two taps on a touch screen); a
// promotion then picks its piece on the page's chooser. low: that far
// below the squares' centres, in squares (a person's aim is not exact).
async function makeMove(page, uci, how, low = 0) {
  const side = await page.$eval('#board.cg-wrap', (e) => e.getBoundingClientRect().height / 8);
  const lower = (p) => ({ x: p.x, y: p.y + low * side });
  const from = lower(await squareCentre(page, uci.slice(0, 2)));
  const to = lower(await squareCentre(page, uci.slice(2, 4)));
  if (how === 'tap') {
    await page.touchscreen.tap(from.x, from.y);
    await page.touchscreen.tap(to.x, to.y);
  } else if (how === 'drag') {
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 4 });
    await page.mouse.move(to.x, to.y, { steps: 4 });
    await page.mouse.up();
  } else {
    await page.mouse.click(from.x, from.y);
    await page.mouse.click(to.x, to.y);
  }
  if (uci.length === 5) {
    const role = { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' }[uci[4]];
    await page.click(`#promotion button[data-role=${role}]`);
  }
}

// The engine's move, found by what the board shows after it: exactly one
// legal move of pos leads there. Also its from and to squares are marked.
async function engineMoveOnBoard(page, pos) {
  const candidates = [];
  for (const [from, dests] of pos.allDests()) {
    for (const to of dests) {
      const move = { from, to };
      const piece = pos.board.get(from);
      if (piece.role === 'pawn' && (to >> 3 === 0 || to >> 3 === 7)) {
        for (const promotion of ['queen', 'rook', 'bishop', 'knight']) candidates.push({ from, to, promotion });
      } else candidates.push(move);
    }
  }
  let uci;
  let marked;
  for (let i = 0; i < 100; i++) {
    const shown = await boardOnPage(page);
    const found = candidates.filter((m) => {
      const p = pos.clone();
      p.play(m);
      return same(boardOf(p), shown);
    });
    // chessground hides the squares it does not use at the moment.
    marked = await page.$$eval('#board square.last-move', (els) => els
      .filter((e) => e.style.display !== 'none').map((e) => e.cgKey).sort());
    uci = found.length === 1 ? uciOf(pos, found[0]) : undefined;
    if (uci && same(marked, [uci.slice(0, 2), uci.slice(2, 4)].sort())) return uci;
    await page.waitForTimeout(50);
  }
  const squares = await page.$$eval('#board square', (els) => els.map((e) => `${e.cgKey} ${e.className}`).join(', '));
  assert.ok(uci, `no legal move of ${JSON.stringify(boardOf(pos))} leads to the board shown: ${JSON.stringify(await boardOnPage(page))}`);
  assert.deepEqual(marked, [uci.slice(0, 2), uci.slice(2, 4)].sort(), `the last move ${uci} is marked (${squares})`);
  return uci;
}

// A small generator of the same random moves on every run.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The player's move: at random, but one that takes the most it can half
// of the time, and none that allows a mate at once, so that games last.
function randomMove(pos, rnd) {
  const moves = [];
  for (const [from, dests] of pos.allDests()) {
    for (const to of dests) {
      const uci = uciOf(pos, { from, to });
      const piece = pos.board.get(from);
      // The king onto its own rook is the same castling as its two-square step.
      if (moves.includes(uci)) continue;
      if (piece.role === 'pawn' && (to >> 3 === 0 || to >> 3 === 7)) {
        for (const p of 'qrbn') moves.push(uci + p);
      } else moves.push(uci);
    }
  }
  const VALUE = { pawn: 1, knight: 3, bishop: 3, rook: 5, queen: 9 };
  const scored = moves.map((uci) => {
    const move = legalMove(pos, uci);
    const p = pos.clone();
    const taken = p.board.get(move.to);
    p.play(move);
    let mated = false;
    for (const [from, dests] of p.allDests()) {
      for (const to of dests) {
        const q = p.clone();
        const role = q.board.get(from).role;
        q.play({ from, to, promotion: role === 'pawn' && (to >> 3 === 0 || to >> 3 === 7) ? 'queen' : undefined });
        if (q.isCheckmate()) mated = true;
      }
    }
    const gain = taken && taken.color !== pos.turn ? VALUE[taken.role] : 0;
    return { uci, gain, mated };
  });
  const safe = scored.filter((m) => !m.mated);
  const pool = safe.length ? safe : scored;
  const best = Math.max(...pool.map((m) => m.gain));
  const greedy = best > 0 && rnd() < 0.5 ? pool.filter((m) => m.gain === best) : pool;
  return greedy[Math.floor(rnd() * greedy.length)].uci;
}

// Once the engine's think shows a depth, "move now".
async function moveNow(page) {
  await page.waitForFunction(() => /\d/.test(document.querySelector('#think-depth').textContent),
    null, { timeout: 30000 });
  await page.click('#move-now');
}

// The status line when the player is to move: the engine's move in words
// first, for a screen reader.
function yourMove(game, human) {
  const last = game.moves[game.ply - 1];
  return last && game.position(game.ply - 1).turn !== human ? `Pelimora played ${last.san}. Your move.` : 'Your move.';
}

// "Move now" once the engine's think shows a depth, unless it has moved
// (plies: the moves before its reply); a click from the page's script, so
// that the page does not scroll to the button.
async function moveNowUnlessMoved(page, plies) {
  await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length > n
    || /\d/.test(document.querySelector('#think-depth').textContent), plies, { timeout: 30000 });
  await page.$eval('#move-now', (b) => b.click());
}

async function engineLines(page, word) {
  const text = await page.textContent('#engine-log');
  return text.split('\n').filter((l) => l.startsWith(word)).length;
}

describe('the page', () => {
  test('loads, and the engine says uciok and its name', async () => {
    const page = await openPage();
    const log = await page.textContent('#engine-log');
    assert.match(log, /^id name Pelimora/m);
    assert.match(log, /^uciok$/m);
    // The header names the engine once, as it names itself.
    assert.equal((await page.innerText('header')).trim(), 'Pelimora 1.2 RT');
    assert.equal(await page.textContent('#status'), 'Your move.');
    // No graph before the engine has given a score.
    assert.equal(await page.isVisible('#graph'), false);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('served without the cross-origin isolation headers, says so and what to do', async () => {
    const context = await browser.newContext(DESKTOP);
    const page = await context.newPage();
    await page.goto(bare.url);
    await page.waitForSelector('#notice:not([hidden])', { timeout: 30000 });
    const notice = await page.textContent('#notice');
    assert.match(notice, /Cross-Origin-Opener-Policy: same-origin/);
    assert.match(notice, /Cross-Origin-Embedder-Policy: require-corp/);
    // The status line says so too, and no engine is coming.
    await page.waitForFunction(() => !/Starting/.test(document.querySelector('#status').textContent));
    assert.match(await page.textContent('#status'), /cannot run/);
    assert.match(await page.innerText('header'), /cannot run/);
    await context.close();
  });
});

// The minutes and seconds a clock shows, as seconds.
async function clockSeconds(page, id) {
  const [, m, s] = (await page.textContent(id)).match(/(\d+):(\d\d)/);
  return Number(m) * 60 + Number(s);
}


describe('a game on a clock', () => {
  test('1+0: no clock runs before the first moves, then each side spends its own time', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 'c1+0');
    await page.click('.new-game[data-color=black]');
    const game = new Game();
    await waitForPlies(page, 1);
    game.play(await engineMoveOnBoard(page, game.position()));
    // Black below. The first move of each side is made on no clock.
    assert.match(await page.textContent('#clock-top'), /^Pelimora 1:00$/);
    assert.match(await page.textContent('#clock-bottom'), /^You 1:00$/);
    await page.waitForTimeout(1500);
    assert.equal(await page.textContent('#clock-bottom'), 'You 1:00', 'no clock before black\'s first move');
    assert.equal(await page.$('.clock.running'), null);
    await makeMove(page, 'e7e5', 'click');
    game.play('e7e5');
    await waitForPlies(page, 3);
    game.play(await engineMoveOnBoard(page, game.position()));
    // Now the engine has spent some of its own time, and the player's runs.
    const engineLeft = await clockSeconds(page, '#clock-top');
    assert.ok(engineLeft < 60 && engineLeft > 0, `the engine has ${engineLeft} s left`);
    assert.ok(await clockSeconds(page, '#clock-bottom') >= 58);
    assert.ok(await page.$('#clock-bottom.running'));
    await page.waitForFunction(() => !/1:00/.test(document.querySelector('#clock-bottom').textContent),
      null, { timeout: 10000 });
    assert.equal(await clockSeconds(page, '#clock-top'), engineLeft, 'the engine\'s clock stands while the player thinks');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('3+2: the increment comes after each move', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 'c3+2');
    await page.click('.new-game[data-color=white]');
    const game = new Game();
    for (const uci of ['e2e4', 'g1f3', 'f1c4', 'b1c3']) {
      if (!legalMove(game.position(), uci)) break;
      // The player's clock runs from white's second move on: a quick move
      // gains nearly all of the two seconds.
      const before = await clockSeconds(page, '#clock-bottom');
      await makeMove(page, uci, 'click');
      game.play(uci);
      await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length >= n, game.ply);
      const after = await clockSeconds(page, '#clock-bottom');
      if (game.ply > 2) assert.ok(after >= before + 1, `${uci}: ${before} s before the move, ${after} s after it`);
      else assert.equal(after, 180, 'the first move is made on no clock');
      await moveNowUnlessMoved(page, game.ply);
      await waitForPlies(page, game.ply + 1);
      game.play(await engineMoveOnBoard(page, game.position()));
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the side whose clock falls loses', { timeout: 120000 }, async () => {
    const page = await openPage();
    const game = new Game();
    game.play('e2e4');
    game.play('e7e5');
    // White, the player, to move with a second and a half left.
    await reloadWith(page, {
      game: game.toJSON(), human: 'white', level: 'c1+0', gameLevel: 'c1+0',
      clock: { white: 1500, black: 42000, inc: 0 }, orientation: 'white', coordinates: true,
    });
    await page.waitForFunction(() => document.querySelector('#status').dataset.outcome, null, { timeout: 30000 });
    assert.equal(await page.textContent('#status'), 'Time forfeit: Black wins.');
    assert.equal(await page.textContent('#clock-bottom'), 'You 0:00.0');
    assert.equal(await page.textContent('#clock-top'), 'Pelimora 0:42');
    assert.match(await page.textContent('#moves .result'), /^0-1$/);
    await page.context().close();
  });

  test('a reload keeps the time each side has left', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 'c1+0');
    await page.click('.new-game[data-color=black]');
    const game = new Game();
    await waitForPlies(page, 1);
    game.play(await engineMoveOnBoard(page, game.position()));
    await makeMove(page, 'e7e5', 'click');
    game.play('e7e5');
    await waitForPlies(page, 3);
    game.play(await engineMoveOnBoard(page, game.position()));
    // The player thinks until the two clocks are well apart.
    const engineLeft = await clockSeconds(page, '#clock-top');
    await page.waitForFunction((e) => {
      const [, m, s] = document.querySelector('#clock-bottom').textContent.match(/(\d+):(\d\d)/);
      return Number(m) * 60 + Number(s) <= Math.min(57, e - 3);
    }, engineLeft, { timeout: 60000 });
    const playerLeft = await clockSeconds(page, '#clock-bottom');
    // Saved as it runs, for a browser that is killed too: within a second
    // or two of what the clock shows.
    const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('pelimora.page.v1')).clock);
    assert.ok(saved.black / 1000 < playerLeft + 2.5, `${saved.black} ms saved for the player, ${playerLeft} s shown`);
    assert.equal(Math.floor(saved.white / 1000), engineLeft, 'the engine\'s time saved');
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
    assert.equal(await clockSeconds(page, '#clock-top'), engineLeft, 'the engine\'s clock, on top');
    const now = await clockSeconds(page, '#clock-bottom');
    assert.ok(now <= playerLeft, `the player had ${playerLeft} s left before the reload, ${now} s after it`);
    assert.ok(await page.$('#clock-bottom.running'), 'the player\'s clock runs on');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('a whole game at the fastest level', () => {
  test('every move legal and shown; the move list and the PGN are the moves played', { timeout: 600000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    const game = new Game();
    const rnd = random(20261225);
    const ways = ['click', 'drag'];
    while (!game.outcome() && game.position().fullmoves <= 60) {
      const pos = game.position();
      if (pos.turn === 'white') {
        const uci = randomMove(pos, rnd);
        await makeMove(page, uci, ways[game.ply % 4 === 0 ? 1 : 0]);
        game.play(uci);
        // The engine's reply may already be there.
        await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length >= n,
          game.ply, { timeout: 60000 });
      } else {
        await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length > n
          || document.querySelector('#status').dataset.outcome, game.ply, { timeout: 60000 });
        game.play(await engineMoveOnBoard(page, pos));
        // The player to move: the page stands still.
        assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
        if (game.ply === 24) await screenshot(page, 'board-desktop.png');
      }
    }
    assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
    const outcome = game.outcome();
    if (outcome) assert.equal(await page.textContent('#status'), outcomeText(outcome));

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    const pgn = fs.readFileSync(await download.path(), 'utf8');
    fs.writeFileSync(path.join(out, 'game.pgn'), pgn);
    const [parsed] = parsePgn(pgn);
    assert.equal(parsed.headers.get('Result'), outcome ? outcome.result : '*');
    assert.equal(parsed.headers.get('White'), 'You');
    assert.match(parsed.headers.get('Black'), /^Pelimora/);
    const sans = [];
    const comments = [];
    for (const node of parsed.moves.mainline()) {
      sans.push(node.san);
      comments.push((node.comments || []).join(' '));
    }
    assert.deepEqual(sans, game.moves.map((m) => m.san), 'the PGN has the moves played');
    // The engine's moves carry its score and depth, the player's nothing.
    comments.forEach((c, i) => {
      if (i % 2 === 1) assert.match(c, /^[+-](\d+\.\d\d|M\d+)\/\d+$|^0\.00\/\d+$/, `comment on ply ${i + 1}`);
      else assert.equal(c, '', `comment on ply ${i + 1}`);
    });
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('during a game', () => {
  let page;
  let game;

  before(async () => {
    page = await openPage();
    await page.selectOption('#time', 't60');
  });
  after(async () => {
    if (page) await page.context().close();
  });

  test('"move now" during a 60 s think gets the move at once', { timeout: 120000 }, async () => {
    await page.click('.new-game[data-color=black]');
    game = new Game();
    // The think has begun once it shows a depth.
    await page.waitForFunction(() => /\d/.test(document.querySelector('#think-depth').textContent),
      null, { timeout: 30000 });
    const start = Date.now();
    await moveNow(page);
    await waitForPlies(page, 1);
    const took = Date.now() - start;
    assert.ok(took < LONG / 2, `the move came ${took} ms after "move now"`);
    game.play(await engineMoveOnBoard(page, game.position()));
    assert.equal(await page.textContent('#status'), yourMove(game, 'black'));
  });

  test('takeback during the engine\'s think drops its move', { timeout: 120000 }, async () => {
    const before = await engineLines(page, 'bestmove');
    await makeMove(page, 'e7e5', 'drag');
    await waitForPlies(page, 2);
    await page.waitForFunction(() => /\d/.test(document.querySelector('#think-depth').textContent),
      null, { timeout: 30000 });
    await page.click('#takeback');
    // The think stopped ends with a bestmove, which the page must not play.
    await page.waitForFunction((n) => document.querySelector('#engine-log').textContent
      .split('\n').filter((l) => l.startsWith('bestmove')).length > n, before, { timeout: LONG / 2 });
    await page.waitForTimeout(300);
    assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
    await waitForBoard(page, game.position());
    assert.equal(await page.textContent('#status'), yourMove(game, 'black'));
  });

  test('takeback after the engine\'s reply takes back both moves', { timeout: 120000 }, async () => {
    await makeMove(page, 'd7d5', 'click');
    game.play('d7d5');
    await waitForPlies(page, 2);
    await moveNow(page);
    await waitForPlies(page, 3);
    game.play(await engineMoveOnBoard(page, game.position()));
    await page.click('#takeback');
    game.undo();
    game.undo();
    await waitForPlies(page, 1);
    await waitForBoard(page, game.position());
    assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
  });

  test('flip turns the board round and back', async () => {
    const kingY = async () => (await squareCentreOfPiece(page, 'white king')).y;
    const box = await page.$eval('#board.cg-wrap', (e) => {
      const r = e.getBoundingClientRect();
      return { top: r.top, mid: r.top + r.height / 2 };
    });
    // Black plays here, so the white king starts at the top.
    assert.ok(await kingY() < box.mid);
    await page.click('#flip');
    await page.waitForSelector('#board.cg-wrap.orientation-white');
    assert.ok(await kingY() > box.mid);
    await page.click('#flip');
    await page.waitForSelector('#board.cg-wrap.orientation-black');
    assert.ok(await kingY() < box.mid);
    // A move still goes where it is aimed.
    await makeMove(page, 'g8f6', 'click');
    game.play('g8f6');
    await waitForPlies(page, 2);
    await moveNow(page);
    await waitForPlies(page, 3);
    game.play(await engineMoveOnBoard(page, game.position()));
  });

  test('a FEN that cannot be played gets its message and the game stays', async () => {
    const cases = [
      // In the engine's words where it refuses the FEN itself.
      ['not a position', /cannot be played: the placement holds a letter outside PpNnBbRrQqKk/],
      ['hello world', /the placement holds a letter outside PpNnBbRrQqKk/],
      ['', /empty/],
      ['8/8/8/8/8/8/8/8 w - - 0 1', /each side needs exactly one king/],
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1', /a rank of the placement has fewer than eight squares/],
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /side to move is neither w nor b/],
      ['4k3/8/8/8/8/8/8/3KK3 w - - 0 1', /one king/],
      ['k6R/8/8/8/8/8/8/7K w - - 0 1', /the side not to move is in check/],
      // More than the engine takes: nine pawns, seventeen pieces.
      ['4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1', /a side has more than sixteen pieces or more than eight pawns/],
      ['4k3/8/8/8/8/NNN5/NNNNNNNN/RNBQKBNR w - - 0 1', /a side has more than sixteen pieces or more than eight pawns/],
      // What the rules of the board cannot play.
      ['P3k3/8/8/8/8/8/8/4K3 w - - 0 1', /pawn/],
    ];
    const moves = await moveList(page);
    for (const [fen, why] of cases) {
      await page.fill('#fen-input', fen);
      await page.click('#fen-analyse');
      await page.waitForSelector('#fen-error:not([hidden])');
      const text = await page.textContent('#fen-error');
      assert.match(text, why, fen);
      assert.match(text, /game on the board is kept/, fen);
      assert.equal(await page.getAttribute('body', 'data-mode'), 'play', fen);
      assert.deepEqual(await moveList(page), moves, fen);
      await waitForBoard(page, game.position());
    }
    assert.equal(await page.textContent('#status'), yourMove(game, 'black'));
  });

  test('a click on a move in the list shows its position; the last one, the game again', async () => {
    const plies = game.ply;
    await page.click('#moves .move[data-ply="1"]');
    await waitForBoard(page, game.position(1));
    assert.match(await page.textContent('#status'), /Looking at move 1/);
    await page.click('#nav-forward');
    await waitForBoard(page, game.position(2));
    await page.click(`#moves .move[data-ply="${plies}"]`);
    await waitForBoard(page, game.position());
    assert.equal(await page.textContent('#status'), yourMove(game, 'black'));
  });

  test('a reload brings the game back, and it goes on', { timeout: 120000 }, async () => {
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
    await waitForBoard(page, game.position());
    assert.ok(await page.$('#board.cg-wrap.orientation-black'));
    assert.equal(await page.inputValue('#time'), 't60');
    await makeMove(page, 'e7e6', 'drag');
    game.play('e7e6');
    await waitForPlies(page, game.ply);
    await moveNow(page);
    await waitForPlies(page, game.ply + 1);
    game.play(await engineMoveOnBoard(page, game.position()));
    assert.deepEqual(page.errors, []);
  });
});

async function squareCentreOfPiece(page, name) {
  const key = Object.entries(await boardOnPage(page)).find(([, p]) => p === name)[0];
  return squareCentre(page, key);
}

describe('analysis', () => {
  test('a pasted FEN: infinite analysis, stop, back to the game', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    const game = new Game();
    await makeMove(page, 'e2e4', 'click');
    game.play('e2e4');
    await waitForPlies(page, 2);
    game.play(await engineMoveOnBoard(page, game.position()));
    const moves = await moveList(page);
    const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
    await page.fill('#fen-input', fen);
    await page.click('#fen-analyse');
    await page.waitForSelector('body[data-mode=analysis]');
    await waitForBoard(page, positionFromFen(fen).pos);
    // It goes deeper and deeper, well past what a second of a move needs.
    await page.waitForFunction(() => Number(document.querySelector('#think-depth').textContent) >= 8,
      null, { timeout: 60000 });
    const pv = (await page.textContent('#think-pv')).split(' ').filter((w) => !/^\d+\./.test(w));
    const pos = positionFromFen(fen).pos;
    for (const san of pv) {
      const move = parseSan(pos, san);
      assert.ok(move, `${san} of the line ${pv.join(' ')} is legal`);
      makeSanAndPlay(pos, move);
    }
    assert.match(await page.textContent('#think-score'), /^[+-]\d+\.\d\d$|^0\.00$/);
    assert.match(await page.textContent('#think-nps'), /nps/);
    const before = await engineLines(page, 'bestmove');
    await page.click('#analysis-stop');
    await page.waitForFunction((n) => document.querySelector('#engine-log').textContent
      .split('\n').filter((l) => l.startsWith('bestmove')).length > n, before, { timeout: 30000 });
    assert.match(await page.textContent('#status'), /stopped/);
    // A move on the board in analysis, for the side to move.
    await makeMove(page, 'f1b5', 'drag');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1);
    assert.deepEqual(await moveList(page), ['Bb5']);
    await page.click('#analysis-close');
    await page.waitForSelector('body[data-mode=play]');
    assert.deepEqual(await moveList(page), moves);
    await waitForBoard(page, game.position());
    // The game's position into the analysis, and back.
    await page.click('#analyse-game');
    await page.waitForSelector('body[data-mode=analysis]');
    await waitForBoard(page, game.position());
    await page.waitForFunction(() => Number(document.querySelector('#think-depth').textContent) >= 4,
      null, { timeout: 60000 });
    await page.click('#analysis-close');
    await page.waitForSelector('body[data-mode=play]');
    assert.deepEqual(await moveList(page), moves);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a move during an analysis stops its search and the new position is searched', { timeout: 120000 }, async () => {
    const page = await openPage();
    // White a queen up: a score well above zero whoever is to move.
    const fen = '4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1';
    await page.fill('#fen-input', fen);
    await page.click('#fen-analyse');
    await page.waitForFunction(() => Number(document.querySelector('#think-depth').textContent) >= 8,
      null, { timeout: 60000 });
    assert.match(await page.textContent('#think-score'), /^\+|mate in \d+ for White/);
    const before = await engineLines(page, 'bestmove');
    await makeMove(page, 'e1f1', 'click');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1);
    // The old search ends, and its lines are not taken for the new position's.
    await page.waitForFunction((n) => document.querySelector('#engine-log').textContent
      .split('\n').filter((l) => l.startsWith('bestmove')).length > n, before, { timeout: 30000 });
    await page.waitForFunction(() => /^1\.\.\. /.test(document.querySelector('#think-pv').textContent)
      && Number(document.querySelector('#think-depth').textContent) >= 6, null, { timeout: 30000 });
    assert.match(await page.textContent('#think-score'), /^\+|mate in \d+ for White/);
    const pos = positionFromFen(fen).pos;
    pos.play(legalMove(pos, 'e1f1'));
    const first = (await page.textContent('#think-pv')).split(' ')[1];
    assert.ok(parseSan(pos, first), `${first}, the line's first move, is black's in the new position`);
    assert.equal(await engineLines(page, 'bestmove'), before + 1, 'the new search runs on');
    await page.click('#analysis-stop');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a promotion gets the piece picked on the chooser, for either side', { timeout: 120000 }, async () => {
    const page = await openPage();
    const cases = [
      ['4k3/1P6/8/8/8/8/8/4K3 w - - 0 1', 'b7b8q', 'b8=Q+'],
      ['4k3/1P6/8/8/8/8/8/4K3 w - - 0 1', 'b7b8r', 'b8=R+'],
      ['4k3/1P6/8/8/8/8/8/4K3 w - - 0 1', 'b7b8b', 'b8=B'],
      ['4k3/1P6/8/8/8/8/8/4K3 w - - 0 1', 'b7b8n', 'b8=N'],
      ['2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1', 'b7c8n', 'bxc8=N'],
      ['4k3/8/8/8/8/8/6p1/4K2R b K - 0 1', 'g2h1q', 'gxh1=Q+'],
      ['4k3/8/8/8/8/8/6p1/4K2R b K - 0 1', 'g2g1n', 'g1=N'],
    ];
    for (const [fen, uci, san] of cases) {
      await page.fill('#fen-input', fen);
      await page.click('#fen-analyse');
      await page.waitForSelector('body[data-mode=analysis]');
      const game = new Game(fen);
      await waitForBoard(page, game.position());
      await makeMove(page, uci, 'click');
      game.play(uci);
      await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1);
      assert.deepEqual(await moveList(page), [san], uci);
      await waitForBoard(page, game.position());
      await page.click('#analysis-close');
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a mate is shown as mate in N for the side that mates', { timeout: 120000 }, async () => {
    const page = await openPage();
    const cases = [
      // The side to move mates, or is mated whatever it does.
      ['6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1', 'mate in 1 for White'],
      ['r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1', 'mate in 1 for Black'],
      ['8/8/8/8/8/1q5P/2k5/K7 w - - 0 1', 'mate in 1 for Black'],
      ['k7/2K5/1Q5p/8/8/8/8/8 b - - 0 1', 'mate in 1 for White'],
      ['6k1/5ppp/8/8/8/8/1r6/R5K1 w - - 0 1', 'mate in 2 for White'],
    ];
    for (const [fen, text] of cases) {
      await page.fill('#fen-input', fen);
      await page.click('#fen-analyse');
      await page.waitForFunction((t) => document.querySelector('#think-score').textContent === t, text,
        { timeout: 30000 }).catch(async () => {
        assert.equal(await page.textContent('#think-score'), text, fen);
      });
      await page.click('#analysis-close');
    }
    await page.context().close();
  });
});

describe('promotion', () => {
  test('every piece, in a game: the engine answers it, and a reload keeps the game', { timeout: 300000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    const fen = '4k3/1P5p/8/8/8/8/7P/4K3 w - - 0 1';
    for (const [uci, san] of [['b7b8n', 'b8=N'], ['b7b8b', 'b8=B'], ['b7b8r', 'b8=R+'], ['b7b8q', 'b8=Q+']]) {
      await page.fill('#fen-input', fen);
      await page.click('#fen-analyse');
      await page.waitForSelector('body[data-mode=analysis]');
      await page.click('#analysis-play');
      await page.waitForSelector('body[data-mode=play]');
      const game = new Game(fen);
      await waitForBoard(page, game.position());
      await makeMove(page, uci, 'click');
      game.play(uci);
      await waitForPlies(page, 2);
      game.play(await engineMoveOnBoard(page, game.position()));
      assert.equal((await moveList(page))[0], san);
      assert.match(await page.textContent('#status'), /Your move\.$/, uci);
      assert.equal(await page.isVisible('#notice'), false, uci);
      await page.reload();
      await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
      assert.deepEqual(await moveList(page), game.moves.map((m) => m.san), `${uci} after a reload`);
      await waitForBoard(page, game.position());
    }
    // In an analysis too, and the game kept beside it.
    const kept = await moveList(page);
    await page.fill('#fen-input', fen);
    await page.click('#fen-analyse');
    await page.waitForSelector('body[data-mode=analysis]');
    await makeMove(page, 'b7b8n', 'click');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1);
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    assert.equal(await page.getAttribute('body', 'data-mode'), 'analysis');
    assert.deepEqual(await moveList(page), ['b8=N']);
    await page.click('#analysis-close');
    assert.deepEqual(await moveList(page), kept);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a game saved with a knight promotion written "b7b8k" comes back', async () => {
    const page = await openPage();
    const fen = '4k3/1P5p/8/8/8/8/7P/4K3 w - - 0 1';
    await reloadWith(page, {
      game: { startFen: fen, moves: [{ uci: 'b7b8k', san: 'b8=N' }], forfeit: null },
      human: 'white', level: 't1', orientation: 'white', coordinates: true,
    });
    assert.deepEqual((await moveList(page)).slice(0, 1), ['b8=N']);
    assert.equal(await page.isVisible('#notice'), false);
    await page.context().close();
  });
});

// A few moves of a game on a clock, each aimed by a person: the board has
// moved down for the clock above it since the page was opened.
async function clockGame(page, how, low, check = async () => {}) {
  await page.selectOption('#time', 'c3+2');
  await page.click('.new-game[data-color=white]');
  const game = new Game();
  for (const uci of ['e2e4', 'g1f3', 'f1c4', 'd2d3', 'b1c3', 'c1g5', 'd1d2']) {
    if (!legalMove(game.position(), uci)) continue;
    await makeMove(page, uci, how, low);
    game.play(uci);
    await moveNowUnlessMoved(page, game.ply);
    await waitForPlies(page, game.ply + 1);
    game.play(await engineMoveOnBoard(page, game.position()));
    await check(game);
  }
  assert.ok(game.ply >= 10, `only ${game.ply} plies were played`);
  return game;
}

describe('on a clock, every press lands on its square', () => {
  test('taps on a phone, and the page does not scroll by itself', { timeout: 300000 }, async () => {
    const page = await openPage(PHONE);
    const scrolled = () => page.evaluate(() => window.scrollY);
    assert.equal(await scrolled(), 0);
    const game = await clockGame(page, 'tap', 0.25, async (g) => {
      assert.equal(await scrolled(), 0, `the page scrolled after ${g.moves.at(-1).san}`);
      assert.ok(await page.isVisible('#clock-top'));
    });
    assert.ok(game.ply >= 10);
    await screenshot(page, 'clock-phone.png');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('clicks on a large desktop, low in the square', { timeout: 300000 }, async () => {
    const page = await openPage({ viewport: { width: 1920, height: 1080 } });
    await clockGame(page, 'click', 0.3);
    await screenshot(page, 'clock-desktop.png');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('the page around the board', () => {
  test('takeback: none before a move of the player\'s, and the think taken back too', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=black]');
    const game = new Game();
    await waitForPlies(page, 1);
    game.play(await engineMoveOnBoard(page, game.position()));
    assert.equal(await page.isDisabled('#takeback'), true, 'only the engine has moved');
    assert.equal(await page.textContent('#status'), yourMove(game, 'black'));
    await makeMove(page, 'e7e5', 'click');
    game.play('e7e5');
    await waitForPlies(page, 3);
    game.play(await engineMoveOnBoard(page, game.position()));
    assert.match(await page.textContent('#think-depth'), /\d/);
    await page.click('#takeback');
    await waitForPlies(page, 1);
    for (const id of ['#think-depth', '#think-score']) assert.equal(await page.textContent(id), '–', id);
    assert.equal(await page.textContent('#think-pv'), '');
    assert.equal(await page.isDisabled('#takeback'), true);
    await page.context().close();
  });

  test('a notice goes with a new game; a saved game that cannot be read is said to be lost', async () => {
    const page = await openPage();
    await reloadWith(page, { game: { startFen: 'garbage', moves: [] }, human: 'white', level: 't1' });
    assert.match(await page.textContent('#notice'), /could not be read back and was left out: the game \(its start position/);
    await page.click('.new-game[data-color=white]');
    assert.equal(await page.isVisible('#notice'), false);
    await page.context().close();
  });

  test('a finished game shows its result; a long line keeps its box', { timeout: 120000 }, async () => {
    const page = await openPage();
    const game = new Game();
    const rnd = random(7);
    while (game.ply < 80 && !game.outcome()) game.play(randomMove(game.position(), rnd));
    if (!game.outcome()) game.flag(game.turn);
    await reloadWith(page, { game: game.toJSON(), human: 'white', level: 't1', orientation: 'white', coordinates: true });
    const result = await page.$eval('#moves .result', (el) => {
      const r = el.getBoundingClientRect();
      const box = el.parentElement.getBoundingClientRect();
      return { text: el.textContent, inside: r.top >= box.top - 1 && r.bottom <= box.bottom + 1 };
    });
    assert.deepEqual(result, { text: game.outcome().result, inside: true });
    await screenshot(page, 'finished-desktop.png');
    await page.setViewportSize({ width: 390, height: 844 });
    await screenshot(page, 'finished-phone.png');
    await page.setViewportSize(DESKTOP.viewport);
    // 63 plies of a line: three lines of text at most, and no scrollbar.
    const before = await page.$eval('#think-pv', (el) => el.getBoundingClientRect().height);
    const grown = await page.evaluate(() => {
      const pv = document.querySelector('#think-pv');
      pv.textContent = Array.from({ length: 32 }, (_, i) => `${i + 20}. Nf3 Nf6`).join(' ');
      return { height: pv.getBoundingClientRect().height, line: parseFloat(getComputedStyle(pv).lineHeight) || 20,
        scroll: document.documentElement.scrollHeight, view: window.innerHeight };
    });
    assert.ok(grown.height <= Math.max(before, 3.5 * grown.line), `the line takes ${grown.height} px`);
    assert.ok(grown.scroll <= grown.view, `the page is ${grown.scroll} px high in ${grown.view}`);
    await page.context().close();
  });

  test('the PGN: the seven tags, the standard ending, its text shown', { timeout: 120000 }, async () => {
    const page = await openPage();
    const game = new Game();
    for (const uci of 'g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8'.split(' ')) game.play(uci);
    await reloadWith(page, { game: game.toJSON(), human: 'white', level: 't1', orientation: 'white', coordinates: true });
    await page.click('#pgn-box summary');
    await page.waitForFunction(() => document.querySelector('#pgn-text').value);
    const pgn = await page.inputValue('#pgn-text');
    const tags = [...pgn.matchAll(/^\[(\w+) "([^"]*)"\]$/gm)].map((m) => m[1]);
    assert.deepEqual(tags.slice(0, 7), ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result']);
    assert.match(pgn, /^\[Termination "normal"\]$/m);
    assert.match(pgn, /^\[Result "1\/2-1\/2"\]$/m);
    // An analysis names no players, but has the tags.
    await page.click('#analyse-game');
    await page.waitForSelector('body[data-mode=analysis]');
    await page.waitForFunction(() => /Analysis/.test(document.querySelector('#pgn-text').value));
    const analysis = await page.inputValue('#pgn-text');
    assert.match(analysis, /^\[White "\?"\]$/m);
    assert.match(analysis, /^\[Black "\?"\]$/m);
    assert.match(analysis, /^\[Round "-"\]$/m);
    await page.context().close();
  });

  test('a FEN whose castling rights have no rook is analysed, and says so', async () => {
    const page = await openPage();
    await page.fill('#fen-input', '4k3/8/8/8/8/8/8/4K3 w KQ - 0 1');
    await page.click('#fen-analyse');
    await page.waitForSelector('body[data-mode=analysis]');
    assert.match(await page.textContent('#fen-error'), /^Castling rights without their king and rook in place are ignored\.$/);
    await page.context().close();
  });

  test('small things: file letters, the labels, the think goes on between iterations', { timeout: 120000 }, async () => {
    const page = await openPage();
    assert.equal(await page.innerText('#board coords.files'), 'a\nb\nc\nd\ne\nf\ng\nh');
    assert.equal(await page.isVisible('#graph'), false);
    await page.fill('#fen-input', 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3');
    await page.click('#fen-analyse');
    await page.waitForFunction(() => Number(document.querySelector('#think-depth').textContent) >= 10,
      null, { timeout: 60000 });
    assert.match(await page.innerText('#thinking .figures'), /Speed [\d.]+ [kM]?nps/);
    // Between two of the engine's lines (the depth unchanged) the time of
    // the think moves on.
    const figures = () => page.evaluate(() => ['#think-depth', '#think-time']
      .map((id) => document.querySelector(id).textContent));
    let moved = false;
    for (let i = 0, was = await figures(); i < 20 && !moved; i++) {
      await page.waitForTimeout(200);
      const now = await figures();
      moved = now[0] === was[0] && parseFloat(now[1]) > parseFloat(was[1]);
      was = now;
    }
    assert.ok(moved, 'the time of the think stands between the engine\'s lines');
    assert.match(await page.textContent('#think-next'), /searching \d+/);
    await page.click('#analysis-stop');
    await page.context().close();
  });

  test('keyboard and screen reader: the board takes the focus, Home and End, names of buttons', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#time', 't0.1');
    await page.getByRole('button', { name: 'New game as White', exact: true }).click();
    for (const name of ['New game as Black', 'New game as White or Black, at random',
      'The start', 'A move back', 'A move forward', 'The position now']) {
      assert.equal(await page.getByRole('button', { name, exact: true }).count(), 1, name);
    }
    const game = new Game();
    for (const uci of ['d2d4', 'c2c4']) {
      if (!legalMove(game.position(), uci)) continue;
      await makeMove(page, uci, 'click');
      game.play(uci);
      await waitForPlies(page, game.ply + 1);
      game.play(await engineMoveOnBoard(page, game.position()));
      assert.equal(await page.textContent('#status'), yourMove(game, 'white'));
    }
    await page.focus('#board');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'board');
    assert.match(await page.getAttribute('#board', 'aria-label'), /White to move; the last move/);
    await page.focus('#moves');
    await page.keyboard.press('Home');
    assert.equal(await page.getAttribute('#board', 'data-ply'), '0');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.getAttribute('#board', 'data-ply'), '1');
    await page.keyboard.press('End');
    assert.equal(await page.getAttribute('#board', 'data-ply'), String(game.ply));
    assert.equal(await page.textContent('#status'), yourMove(game, 'white'));
    await page.context().close();
  });
});

describe('without a network', () => {
  test('once opened, the page opens again offline, and the engine plays', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.context().setOffline(true);
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=black]');
    await waitForPlies(page, 1);
    await engineMoveOnBoard(page, new Game().position());
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('on a phone', () => {
  test('taps move the pieces, and the game comes back after a reload', { timeout: 120000 }, async () => {
    const page = await openPage(PHONE);
    await page.selectOption('#time', 't0.1');
    await page.click('.new-game[data-color=white]');
    const game = new Game();
    for (const uci of ['e2e4', 'g1f3', 'f1c4', 'd2d3']) {
      const pos = game.position();
      if (!legalMove(pos, uci)) break;
      await makeMove(page, uci, 'tap');
      game.play(uci);
      await waitForPlies(page, game.ply + 1);
      game.play(await engineMoveOnBoard(page, game.position()));
    }
    await screenshot(page, 'board-phone.png');
    // The board is across the screen, and nothing is wider than it; with
    // the clocks above and below it too.
    for (const level of ['t0.1', 'c1+0']) {
      await page.selectOption('#time', level);
      const widths = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        board: document.querySelector('#board.cg-wrap').getBoundingClientRect().width,
      }));
      assert.ok(widths.page <= 390, `the page is ${widths.page} px wide at ${level}`);
      assert.ok(widths.board >= 360, `the board is ${widths.board} px wide at ${level}`);
    }
    assert.ok(await page.isVisible('#clock-top'));
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
    await waitForBoard(page, game.position());
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
