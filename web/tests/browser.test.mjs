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
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { parsePgn } from 'chessops/pgn';
import { parseSan, makeSanAndPlay } from 'chessops/san';
import { makeSquare } from 'chessops/util';
import { Game, legalMove, outcomeText, positionFromFen, uciOf } from '../src/game.js';
import { serve } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return path.resolve(i > 0 ? process.argv[i + 1] : fallback);
};
const root = arg('--root', path.join(repo, 'dist', 'web'));
const out = arg('--out', path.join(repo, 'build', 'web-test'));

if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.log(`${root}/index.html is missing (make web builds it): skipped`);
  process.exit(77);
}
fs.mkdirSync(out, { recursive: true });

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter).concat(['/usr/bin'])) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('chromium is not installed (tests/setup-deps.sh installs it)');
}

const DESKTOP = { viewport: { width: 1280, height: 800 } };
const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const LONG = 60000; // the think that "move now" cuts short

let browser;
let isolated;
let bare;

before(async () => {
  isolated = await serve({ root, port: 0 });
  bare = await serve({ root, port: 0, isolation: false });
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic'],
  });
});

after(async () => {
  if (browser) await browser.close();
  for (const s of [isolated, bare]) if (s) s.server.close();
});

// A page in a context of its own (its own localStorage), with the engine
// ready; errors on the page fail the test.
async function openPage(options = DESKTOP) {
  const context = await browser.newContext({ ...options, acceptDownloads: true });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(isolated.url);
  await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
  return page;
}

// The pieces chessground shows, as { e1: 'white king', ... }.
function boardOnPage(page) {
  return page.evaluate(() => {
    const out = {};
    for (const el of document.querySelectorAll('#board cg-board piece')) {
      if (/\b(ghost|fading|dragging)\b/.test(el.className) || el.style.display === 'none') continue;
      out[el.cgKey] = el.className.split(' ').filter((c) => c === 'white' || c === 'black'
        || ['pawn', 'knight', 'bishop', 'rook', 'queen', 'king'].includes(c)).join(' ');
    }
    return out;
  });
}

function boardOf(pos) {
  const out = {};
  for (const [sq, piece] of pos.board) out[makeSquare(sq)] = `${piece.color} ${piece.role}`;
  return out;
}

const same = (a, b) => JSON.stringify(Object.entries(a).sort()) === JSON.stringify(Object.entries(b).sort());

async function waitForBoard(page, pos) {
  const want = boardOf(pos);
  for (let i = 0; i < 100; i++) {
    if (same(await boardOnPage(page), want)) return;
    await page.waitForTimeout(50);
  }
  assert.deepEqual(await boardOnPage(page), want, 'the board shows the position');
}

async function moveList(page) {
  return page.$$eval('#moves .move', (els) => els.map((e) => e.textContent));
}

async function waitForPlies(page, n) {
  await page.waitForFunction((n) => document.querySelectorAll('#moves .move').length === n, n,
    { timeout: 60000 });
}

// The centre of a square on the screen, as the board is turned now.
async function squareCentre(page, key) {
  const { box, black } = await page.evaluate(() => {
    const wrap = document.querySelector('#board.cg-wrap');
    const r = wrap.getBoundingClientRect();
    return { box: { x: r.left, y: r.top, w: r.width, h: r.height }, black: wrap.classList.contains('orientation-black') };
  });
  let file = key.charCodeAt(0) - 97;
  let rank = Number(key[1]) - 1;
  if (black) {
    file = 7 - file;
    rank = 7 - rank;
  }
  return { x: box.x + (file + 0.5) * (box.w / 8), y: box.y + (7.5 - rank) * (box.h / 8) };
}

// A move made as a person makes it: 'click' (the piece, then its square),
// 'drag' (press, move, release) or 'tap' (two taps on a touch screen); a
// promotion then picks its piece on the page's chooser.
async function makeMove(page, uci, how) {
  const from = await squareCentre(page, uci.slice(0, 2));
  const to = await squareCentre(page, uci.slice(2, 4));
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
    assert.match(await page.textContent('#engine-name'), /Pelimora/);
    assert.equal(await page.textContent('#status'), 'Your move.');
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
    await context.close();
  });
});

describe('a game on a clock', () => {
  test('1+0: the engine spends its own time, the clocks run in turn', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#level', 'c1+0');
    await page.click('.new-game[data-color=black]');
    const game = new Game();
    await waitForPlies(page, 1);
    game.play(await engineMoveOnBoard(page, game.position()));
    const seconds = async (id) => {
      const [, m, s] = (await page.textContent(id)).match(/(\d+):(\d\d)/);
      return Number(m) * 60 + Number(s);
    };
    // Black below: the engine's clock on top has lost what it thought.
    assert.match(await page.textContent('#clock-top'), /^Pelimora /);
    assert.match(await page.textContent('#clock-bottom'), /^You /);
    const engineLeft = await seconds('#clock-top');
    assert.ok(engineLeft < 60 && engineLeft > 0, `the engine has ${engineLeft} s left`);
    assert.ok(await page.$('#clock-bottom.running'));
    await page.waitForFunction(() => !/1:00/.test(document.querySelector('#clock-bottom').textContent),
      null, { timeout: 10000 });
    assert.equal(await seconds('#clock-top'), engineLeft, 'the engine\'s clock stands while the player thinks');
    await makeMove(page, 'e7e5', 'click');
    game.play('e7e5');
    await waitForPlies(page, 3);
    game.play(await engineMoveOnBoard(page, game.position()));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe('a whole game at the fastest level', () => {
  test('every move legal and shown; the move list and the PGN are the moves played', { timeout: 600000 }, async () => {
    const page = await openPage();
    await page.selectOption('#level', 't0.1');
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
    await page.selectOption('#level', 't60');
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
    assert.equal(await page.textContent('#status'), 'Your move.');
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
    assert.equal(await page.textContent('#status'), 'Your move.');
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
      ['not a position', /cannot be played/],
      ['', /empty/],
      ['8/8/8/8/8/8/8/8 w - - 0 1', /empty/],
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1', /board/],
      ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', /side to move/],
      ['4k3/8/8/8/8/8/8/3KK3 w - - 0 1', /one king/],
      ['P3k3/8/8/8/8/8/8/4K3 w - - 0 1', /pawn/],
      ['k6R/8/8/8/8/8/8/7K w - - 0 1', /has just moved is in check/],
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
    assert.equal(await page.textContent('#status'), 'Your move.');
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
    assert.equal(await page.textContent('#status'), 'Your move.');
  });

  test('a reload brings the game back, and it goes on', { timeout: 120000 }, async () => {
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    assert.deepEqual(await moveList(page), game.moves.map((m) => m.san));
    await waitForBoard(page, game.position());
    assert.ok(await page.$('#board.cg-wrap.orientation-black'));
    assert.equal(await page.inputValue('#level'), 't60');
    await makeMove(page, 'e7e6', 'drag');
    game.play('e7e6');
    await waitForPlies(page, game.ply);
    await moveNow(page);
    await waitForPlies(page, game.ply + 1);
    game.play(await engineMoveOnBoard(page, game.position()));
    assert.deepEqual(page.errors, []);
  });
});

// A picture of the page once the pieces have come to rest.
async function screenshot(page, name) {
  await page.waitForFunction(() => !document.querySelector('#board piece.anim, #board piece.fading'));
  await page.screenshot({ path: path.join(out, name) });
}

async function squareCentreOfPiece(page, name) {
  const key = Object.entries(await boardOnPage(page)).find(([, p]) => p === name)[0];
  return squareCentre(page, key);
}

describe('analysis', () => {
  test('a pasted FEN: infinite analysis, stop, back to the game', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#level', 't0.1');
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

describe('without a network', () => {
  test('once opened, the page opens again offline, and the engine plays', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.context().setOffline(true);
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    await page.selectOption('#level', 't0.1');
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
    await page.selectOption('#level', 't0.1');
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
      await page.selectOption('#level', level);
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
