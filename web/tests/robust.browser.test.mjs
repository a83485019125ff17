// SPDX-License-Identifier: GPL-3.0-or-later
// What the page is handed rather than makes, on the page in Debian's
// Chromium: a saved record spoiled field by field, a link to a game of
// 20,000 plies and one that cannot be read, markup in every text that comes
// from storage, a link or a PGN, and PGNs as lichess and chess.com export
// them, on a phone and on a desktop, in each mode no wider than the screen.
//
//     node web/tests/robust.browser.test.mjs [--root dist/web] [--out build/web-test]
//
// Screenshots of the exports opened go to --out.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { INITIAL_FEN } from '../src/game.js';
import {
  DESKTOP, PHONE, clickMove, openPage, out, reloadWith, screenshot, server, useBrowser, waitForPlies,
} from './page-driver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixture = (name) => fs.readFileSync(path.join(here, 'fixtures', name), 'utf8');
const WAIT = { timeout: 60000 };

useBrowser();

// Markup that would run if it were ever made into HTML.
const EVIL = '<img src=x onerror="window.__pwned=1">';
const EVIL_ATTR = '1" onmouseover="window.__pwned=2" x="';

// A text as a PGN's tag holds it.
const tag = (text) => text.replace(/[\\"]/g, (c) => `\\${c}`);

// Nothing on the page was made from the markup: no image, frame or inline
// script, no handler ran, no attribute of it.
async function assertClean(page, where) {
  const found = await page.evaluate(() => ({
    pwned: window.__pwned,
    elements: document.querySelectorAll('img, iframe, script:not([src]), [onerror], [onmouseover]').length,
  }));
  assert.deepEqual(found, { pwned: undefined, elements: 0 }, where);
}

// The page is no wider than its window.
async function assertFits(page, where) {
  const { scroll, inner } = await page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, inner: window.innerWidth }));
  assert.ok(scroll <= inner, `${where}: the page is ${scroll} px wide in a window of ${inner}`);
}

const mode = (page) => page.$eval('body', (b) => b.dataset.mode);

// From wherever the page started, back to the game, and a move of the
// player's answered by the engine: the page plays.
async function plays(page, where) {
  if (await mode(page) === 'review') await page.click('#review-close');
  if (await mode(page) === 'analysis') await page.click('#analysis-close');
  assert.equal(await mode(page), 'play', where);
  const plies = await page.$$eval('#moves .move', (els) => els.length);
  assert.ok(plies === 0 || plies === 2, `${where}: ${plies} plies`);
  await page.waitForFunction(() => /Your move/.test(document.querySelector('#status').textContent), null, WAIT);
  await clickMove(page, plies ? 'g1f3' : 'e2e4');
  await waitForPlies(page, plies + 2);
}

// ---- a saved page spoiled ----

const LABEL = {
  game: 'the game', human: 'the side you play', level: 'the level', gameLevel: 'the level of the game',
  clock: 'the clock', orientation: 'the side the board is seen from', coordinates: 'the coordinates switch',
  showThinking: 'the Show thinking switch', analysis: 'the analysis', analysisOptions: 'the analysis\'s lines and arrows',
  review: 'the review',
};

// A game after 1. e4 e5 on a clock that runs, white to move: what a page
// saves in the middle of a game.
const GAME_RECORD = () => ({
  game: { startFen: INITIAL_FEN, moves: [{ uci: 'e2e4', san: 'e4' }, { uci: 'e7e5', san: 'e5', score: { cp: 20 }, depth: 10 }], forfeit: null },
  human: 'white',
  level: 'c1+0',
  gameLevel: 'c1+0',
  clock: { white: 60000, black: 5000, inc: 0 },
  orientation: 'white',
  coordinates: true,
  showThinking: true,
  analysisOptions: { lines: 2, arrows: true },
});

// An analysis of an opened game with a review of it under way: the page
// saved in the review.
const REVIEW_RECORD = () => ({
  level: 't0.1',
  analysis: {
    tree: {
      startFen: INITIAL_FEN,
      headers: [['White', 'Ann'], ['Black', 'Bob']],
      comments: ['before'],
      nodes: [{ uci: 'e2e4', comments: ['the best'] }, { uci: 'e7e5' }, { uci: 'c7c5', parent: 0 }],
    },
    leaf: [0, 0],
    at: [0, 0],
  },
  review: {
    game: { startFen: INITIAL_FEN, moves: [{ uci: 'e2e4', san: 'e4' }, { uci: 'e7e5', san: 'e5' }] },
    from: 'analysis',
    review: {
      game: `${INITIAL_FEN} e2e4 e7e5`,
      budget: { depth: 11, movetime: 1000 },
      records: [
        { score: { cp: 30 }, depth: 11, best: 'e2e4', pv: ['e2e4', 'e7e5'] },
        { score: { cp: 25 }, depth: 11, best: 'c7c5', pv: ['c7c5', 'g1f3'] },
        { score: { cp: 300 }, depth: 11, best: 'g1f3', pv: ['g1f3'] },
      ],
    },
    active: true,
    running: false,
  },
});

const SPOILS = { deleted: undefined, null: null, string: EVIL, huge: 1e308, object: { [EVIL]: EVIL } };

// [record, the field spoiled, the spoils it takes as values of its own]
const FIELDS = [
  [GAME_RECORD, ['game'], ['deleted']],
  [GAME_RECORD, ['game', 'startFen'], ['deleted']],
  [GAME_RECORD, ['game', 'moves'], []],
  [GAME_RECORD, ['game', 'moves', 1, 'uci'], []],
  [GAME_RECORD, ['game', 'moves', 1, 'score'], ['deleted', 'null']],
  [GAME_RECORD, ['game', 'moves', 1, 'depth'], []],
  [GAME_RECORD, ['game', 'forfeit'], ['deleted', 'null']],
  [GAME_RECORD, ['human'], ['deleted']],
  [GAME_RECORD, ['level'], ['deleted']],
  [GAME_RECORD, ['gameLevel'], ['deleted']],
  [GAME_RECORD, ['clock'], ['deleted', 'null']],
  [GAME_RECORD, ['clock', 'white'], []],
  [GAME_RECORD, ['clock', 'inc'], []],
  [GAME_RECORD, ['orientation'], ['deleted']],
  [GAME_RECORD, ['coordinates'], ['deleted']],
  [GAME_RECORD, ['showThinking'], ['deleted']],
  // (a record of neither of its fields gets the defaults of both)
  [GAME_RECORD, ['analysisOptions'], ['deleted', 'object']],
  [GAME_RECORD, ['analysisOptions', 'lines'], ['deleted']],
  [REVIEW_RECORD, ['analysis'], ['deleted', 'null']],
  [REVIEW_RECORD, ['analysis', 'tree'], []],
  [REVIEW_RECORD, ['analysis', 'tree', 'nodes'], []],
  [REVIEW_RECORD, ['analysis', 'tree', 'nodes', 2, 'uci'], []],
  [REVIEW_RECORD, ['analysis', 'tree', 'headers'], ['deleted']],
  [REVIEW_RECORD, ['analysis', 'at'], ['deleted']],
  [REVIEW_RECORD, ['review'], ['deleted', 'null']],
  [REVIEW_RECORD, ['review', 'game'], []],
  [REVIEW_RECORD, ['review', 'review', 'records'], []],
  [REVIEW_RECORD, ['review', 'review', 'records', 1, 'pv'], ['deleted']],
];

function spoiled(make, where, value) {
  const data = make();
  let at = data;
  for (const k of where.slice(0, -1)) at = at[k];
  if (value === undefined) delete at[where[where.length - 1]];
  else at[where[where.length - 1]] = value;
  return data;
}

describe('a saved page spoiled', () => {
  test('each field deleted, null, text, a huge number, a record: the page starts and plays, and names what it left out', { timeout: 600000 }, async () => {
    const cases = [];
    for (const [make, where, takes] of FIELDS) {
      for (const [how, value] of Object.entries(SPOILS)) cases.push({ make, where, how, value, takes: takes.includes(how) });
    }
    // Four pages at once, each through its share of the cases.
    const pages = await Promise.all([0, 1, 2, 3].map(() => openPage()));
    await Promise.all(pages.map(async (page, p) => {
      for (let i = p; i < cases.length; i += pages.length) {
        const c = cases[i];
        const where = `${c.where.join('.')} ${c.how}`;
        await reloadWith(page, spoiled(c.make, c.where, c.value));
        const notice = await page.$eval('#notice', (el) => (el.hidden ? '' : el.textContent));
        if (c.takes) {
          assert.equal(notice, '', where);
        } else {
          assert.match(notice, /could not be read back and was left out: /, where);
          assert.ok(notice.includes(`${LABEL[c.where[0]]} (`), `${where}: ${notice}`);
        }
        await assertClean(page, where);
        await plays(page, where);
        assert.deepEqual(page.errors, [], where);
      }
    }));
    await Promise.all(pages.map((page) => page.context().close()));
  });

  test('a review record without its line, and markup in every saved text: shown as text', { timeout: 120000 }, async () => {
    const page = await openPage();
    const data = REVIEW_RECORD();
    data.analysis.tree.headers = [['White', EVIL], ['Black', EVIL_ATTR], ['Event', EVIL], [EVIL, EVIL]];
    data.analysis.tree.comments = [EVIL];
    data.analysis.tree.nodes[0].comments = [EVIL_ATTR];
    data.analysis.tree.nodes[2].startingComments = [EVIL];
    delete data.review.review.records[1].pv;
    data.review.game.forfeit = { result: '1-0', winner: 'white', reason: EVIL, text: EVIL };
    data.game = { moves: [{ uci: 'e2e4', depth: EVIL_ATTR, score: { cp: 5 } }] };
    await reloadWith(page, data);
    assert.equal(await mode(page), 'review');
    assert.equal(await page.textContent('#status'), EVIL);
    // The saved game's depth is refused, and only the game.
    assert.match(await page.textContent('#notice'), /left out: the game \(its move 1's depth is not a number\)\.$/);
    await assertClean(page, 'the review');
    await page.click('#review-close');
    assert.equal(await mode(page), 'analysis');
    assert.equal(await page.textContent('#game-tags .players .player'), EVIL);
    assert.ok((await page.textContent('#moves')).includes(EVIL_ATTR));
    await page.click('#game-tags summary');
    await assertClean(page, 'the analysis and its tags');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

// ---- links ----

function shufflePgn(n) {
  const sans = ['Nf3', 'Nf6', 'Ng1', 'Ng8'];
  const words = [];
  for (let i = 0; i < n; i++) {
    if (i % 2 === 0) words.push(`${i / 2 + 1}.`);
    words.push(sans[i % 4]);
  }
  return `${words.join(' ')} *`;
}

describe('links', () => {
  test('a game of 20,000 plies opens from its link, the # part is cleared, and a reload brings it back', { timeout: 300000 }, async () => {
    const url = `${server.url}#pgn=${encodeURIComponent(shufflePgn(20000))}&ply=19999`;
    const page = await openPage(DESKTOP, { url, timeout: WAIT.timeout });
    assert.equal(await page.evaluate(() => location.hash), '');
    assert.equal(await mode(page), 'analysis');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 20000, null, WAIT);
    assert.equal(await page.getAttribute('#board', 'data-ply'), '19999');
    assert.equal(await page.textContent('#moves .current'), 'Ng1');
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', WAIT);
    assert.equal(await mode(page), 'analysis');
    assert.equal(await page.$$eval('#moves .move', (els) => els.length), 20000);
    assert.equal(await page.getAttribute('#board', 'data-ply'), '19999');
    assert.equal(await page.isVisible('#notice'), false);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('a link that cannot be opened: a message, the page starts, and a reload is a plain reload', { timeout: 120000 }, async () => {
    const cases = [
      [`#pgn=${encodeURIComponent('1. e4 ((((')}`, /The link's game: This PGN cannot be read/],
      [`#pgn=${encodeURIComponent(`[White "${tag(EVIL)}"]\n\n1. e4 ${EVIL} *`)}`, /The link's game: This PGN cannot be read\. Line 3, column 7: "<img" is not a move/],
      [`#fen=${encodeURIComponent(EVIL)}`, /The link's position/],
      [`#pgn=${'%'.repeat(5000)}`, /./],
    ];
    for (const [hash, words] of cases) {
      const page = await openPage(DESKTOP, { url: server.url + hash, timeout: WAIT.timeout });
      assert.equal(await page.evaluate(() => location.hash), '', hash.slice(0, 40));
      assert.match(await page.textContent('#pgn-error'), words, hash.slice(0, 40));
      await assertClean(page, hash.slice(0, 40));
      await page.reload();
      await page.waitForSelector('body[data-engine=ready]', WAIT);
      assert.equal(await page.isVisible('#pgn-error'), false);
      await plays(page, hash.slice(0, 40));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
    // Markup in a link's tags that opens: text.
    const link = `#pgn=${encodeURIComponent(`[White "${tag(EVIL)}"]\n[Black "${tag(EVIL_ATTR)}"]\n\n1. e4 { ${EVIL} } *`)}`;
    const page = await openPage(DESKTOP, { url: server.url + link, timeout: WAIT.timeout });
    assert.equal(await page.textContent('#game-tags .players .player'), EVIL);
    await assertClean(page, 'a link with markup');
    await page.context().close();
  });
});

// ---- PGNs from lichess and chess.com ----

const PHONE_360 = { ...PHONE, viewport: { width: 360, height: 740 } };
const FULL_HD = { viewport: { width: 1920, height: 1080 } };

async function openPgnText(page, text, touch) {
  const click = (sel) => (touch ? page.tap(sel) : page.click(sel));
  if (!await page.$eval('#pgn-open-box', (d) => d.open)) await click('#pgn-open-box summary');
  await page.fill('#pgn-input', text);
  await click('#pgn-open');
  await page.waitForSelector('body[data-mode=analysis]');
}

describe('PGNs as lichess and chess.com export them', () => {
  const screens = [['desktop', DESKTOP], ['phone', PHONE], ['phone-360', PHONE_360]];
  for (const [name, options] of screens) {
    test(`on the ${name}: clocks beside the moves, evaluations in the graph, no raw text, the page no wider than the screen in every mode`, { timeout: 180000 }, async () => {
      const page = await openPage(options);
      const touch = Boolean(options.hasTouch);
      await assertFits(page, `${name}, a game`);
      await openPgnText(page, fixture('lichess.pgn'), touch);
      // 43 moves and a side line of 3.
      await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 46);
      const list = await page.$eval('#moves', (el) => el.innerText);
      assert.doesNotMatch(list, /\[%|eval|clk/);
      assert.equal(await page.$$eval('#moves .clk', (els) => els.length), 43);
      assert.equal(await page.textContent('#moves .cell .clk'), '5:00');
      // Two annotations, each under its move; the rows of the others whole.
      assert.equal(await page.$$eval('#moves > .comments', (els) => els.length), 2);
      // The graph from the PGN's evaluations, before the engine has said a thing.
      assert.equal(await page.isVisible('#graph'), true);
      assert.ok(await page.$('#graph polyline'));
      // The names wrap in the box.
      const tags = await page.$eval('#game-tags .players', (el) => {
        const r = el.getBoundingClientRect();
        const box = document.querySelector('#analysis-panel').getBoundingClientRect();
        return r.right <= box.right + 1 && r.left >= box.left - 1;
      });
      assert.ok(tags, 'the players inside the analysis box');
      // The evaluation bar's figure, once the engine has one: 12 px at least.
      await page.waitForFunction(() => document.querySelector('#evalbar .label').textContent !== '', null, WAIT);
      const label = await page.$eval('#evalbar .label', (el) => {
        const r = el.getBoundingClientRect();
        return { size: parseFloat(getComputedStyle(el).fontSize), w: r.width, h: r.height };
      });
      assert.ok(label.size >= 12 && label.w > 0 && label.h > 0, JSON.stringify(label));
      // The marks of move 3 (Bc4) on the board.
      await page.click('#moves .move >> nth=4');
      await page.waitForFunction(() => /c4f7/.test(document.querySelector('#board').dataset.arrows));
      assert.match(await page.getAttribute('#board', 'data-arrows'), /(^| )f7( |$)/);
      await assertFits(page, `${name}, the lichess game`);
      await screenshot(page, `lichess-${name}.png`);

      // A file of two games: both listed, the second opened from the list.
      await openPgnText(page, fixture('chesscom.pgn'), touch);
      await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 36);
      const games = await page.$$eval('#pgn-game-list button', (els) => els.map((e) => e.textContent));
      assert.equal(games.length, 2);
      assert.match(games[0], /^TheQuietestKnightOfTheNorthernKingdomsXYZ – pawnstormer_2000 1-0, 2026\.12\.31/);
      assert.match(games[1], /^pawnstormer_2000 – Bobby_Tables<script> 1-0/);
      await assertFits(page, `${name}, the list of games`);
      await (touch ? page.tap('#pgn-game-list button >> nth=1') : page.click('#pgn-game-list button >> nth=1'));
      await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 81);
      assert.equal(await page.getAttribute('#pgn-game-list button >> nth=1', 'aria-current'), 'true');
      assert.equal(await page.textContent('#game-tags .players .player >> nth=1'), 'Bobby_Tables<script>');
      assert.equal(await page.$$eval('#moves .clk', (els) => els.length), 81);
      assert.doesNotMatch(await page.$eval('#moves', (el) => el.innerText), /\[%/);
      await assertClean(page, name);
      await assertFits(page, `${name}, the chess.com game`);
      await screenshot(page, `chesscom-${name}.png`);

      // The review of it, and the game again: no wider either.
      await page.click('#analysis-stop');
      await page.click('#review-start');
      await page.waitForSelector('body[data-mode=review]');
      await assertFits(page, `${name}, the review`);
      await page.click('#review-stop');
      await page.click('#review-close');
      await page.click('#analysis-close');
      await assertFits(page, `${name}, back to the game`);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  test('on a 1080p desktop the move list takes the height there is', { timeout: 120000 }, async () => {
    const page = await openPage(FULL_HD);
    await openPgnText(page, fixture('chesscom.pgn'));
    await page.click('#pgn-game-list button >> nth=1');
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 81);
    const { list, rows, view } = await page.evaluate(() => {
      const box = document.querySelector('#moves');
      return { list: box.clientHeight, rows: box.clientHeight / box.querySelector('.move').offsetHeight, view: window.innerHeight };
    });
    assert.ok(list >= view / 3 && rows >= 18, `the list is ${list} px, ${rows.toFixed(1)} rows, in ${view}`);
    await screenshot(page, 'chesscom-1080p.png');
    await page.context().close();
  });
});

describe('the thinking after a game at a low level', () => {
  test('no speed of 0 nps, no time of a think that is over', { timeout: 120000 }, async () => {
    const page = await openPage();
    await page.selectOption('#level', 'elo800');
    await page.check('#show-thinking');
    await page.click('.new-game[data-color=white]');
    for (const [uci, plies] of [['e2e4', 2], ['d2d4', 4]]) {
      await page.waitForFunction(() => /Your move/.test(document.querySelector('#status').textContent), null, WAIT);
      await clickMove(page, uci);
      await waitForPlies(page, plies);
    }
    await page.waitForFunction(() => /Your move/.test(document.querySelector('#status').textContent), null, WAIT);
    const figures = await page.innerText('#thinking .figures');
    assert.doesNotMatch(figures, /\b0 nps|Time\s*–/, figures);
    assert.match(figures, /Depth \d+/);
    await page.context().close();
  });
});
