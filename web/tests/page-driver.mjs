// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's browser tests share: the --root and --out arguments (the
// test is skipped when --root holds no built page), the site served by
// web/serve.mjs and Debian's Chromium started through playwright-core
// (useBrowser), pages opened in contexts of their own with their errors
// collected (openPage, reload, reloadWith), the board read as pieces on
// squares (boardOnPage, boardOf, same, waitForBoard), squares clicked as a
// person clicks them (squareCentre, clickMove), the move list
// (moveList, waitForPlies) and screenshots once the pieces are at rest.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { makeSquare } from 'chessops/util';
import { serve } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return path.resolve(i > 0 ? process.argv[i + 1] : fallback);
};
export const root = arg('--root', path.join(repo, 'dist', 'web'));
export const out = arg('--out', path.join(repo, 'build', 'web-test'));

if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.log(`${root}/index.html is missing (make web builds it): skipped`);
  process.exit(77);
}
fs.mkdirSync(out, { recursive: true });

// Chromium on the PATH or in /usr/bin, or undefined.
export function chromiumPath() {
  return (process.env.PATH || '').split(path.delimiter).concat(['/usr/bin'])
    .flatMap((dir) => ['chromium', 'chromium-browser'].map((name) => path.join(dir, name)))
    .find((file) => fs.existsSync(file));
}

export const DESKTOP = { viewport: { width: 1280, height: 800 } };
export const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// Set by useBrowser's hooks: the browser, the site served with the
// cross-origin isolation headers and, when asked for, without them (bare).
export let browser;
export let server;
export let bare;

// Starts the site and the browser before the file's tests, closes them
// after. withBare: a second server of the site, without the isolation headers.
export function useBrowser({ withBare = false } = {}) {
  before(async () => {
    server = await serve({ root, port: 0 });
    if (withBare) bare = await serve({ root, port: 0, isolation: false });
    const executablePath = chromiumPath();
    if (!executablePath) throw new Error('chromium is not installed (tests/setup-deps.sh installs it)');
    browser = await chromium.launch({
      executablePath,
      args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--no-first-run', '--disable-quic'],
    });
  });
  after(async () => {
    if (browser) await browser.close();
    for (const s of [server, bare]) if (s) s.server.close();
  });
}

export const ready = (page, timeout = 30000) => page.waitForSelector('body[data-engine=ready]', { timeout });

// A page in a browser context of its own (its own storage), at url (the
// page's, or a link to it), with the engine ready within timeout; errors on
// the page are collected in page.errors, which the tests check.
export async function openPage(options = DESKTOP, { url = server.url, timeout = 30000 } = {}) {
  const context = await browser.newContext({ ...options, acceptDownloads: true });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url);
  await ready(page, timeout);
  return page;
}

// A wait on the page that, should it fail, says where the engine was: the
// error's message gains the engine log's last lines and the page's errors,
// so that a wait that timed out tells a hung engine from a slow one.
export async function explained(page, waiting, lines = 12) {
  try {
    return await waiting;
  } catch (e) {
    const log = await page.$eval('#engine-log', (el) => el.textContent).catch(() => '(no log)');
    const tail = log.trimEnd().split('\n').slice(-lines).join(' | ');
    e.message = `${e.message.split('\n')[0]}; the engine's last lines: ${tail}; errors: ${page.errors.join(' | ') || 'none'}`;
    throw e;
  }
}

export async function reload(page) {
  await page.reload();
  await ready(page);
}

export const STORAGE_KEY = 'pelimora.page.v1';

// The page opened again on a saved record of its own: written from another
// page of the site, since the page saves itself as it goes.
export async function reloadWith(page, saved) {
  await page.goto(new URL('sw.js', server.url).href);
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [STORAGE_KEY, JSON.stringify(saved)]);
  await page.goto(server.url);
  await ready(page);
}

// The pieces chessground shows, as { e1: 'white king', ... }.
export function boardOnPage(page) {
  return page.evaluate(() => {
    const found = {};
    for (const el of document.querySelectorAll('#board cg-board piece')) {
      if (/\b(ghost|fading|dragging)\b/.test(el.className) || el.style.display === 'none') continue;
      found[el.cgKey] = el.className.split(' ').filter((c) => c === 'white' || c === 'black'
        || ['pawn', 'knight', 'bishop', 'rook', 'queen', 'king'].includes(c)).join(' ');
    }
    return found;
  });
}

// The pieces of a chessops position, in the same form.
export function boardOf(pos) {
  const found = {};
  for (const [sq, piece] of pos.board) found[makeSquare(sq)] = `${piece.color} ${piece.role}`;
  return found;
}

export const same = (a, b) => JSON.stringify(Object.entries(a).sort()) === JSON.stringify(Object.entries(b).sort());

// Waits up to five seconds for the board to show pos, else fails.
export async function waitForBoard(page, pos) {
  const want = boardOf(pos);
  for (let i = 0; i < 100; i++) {
    if (same(await boardOnPage(page), want)) return;
    await page.waitForTimeout(50);
  }
  assert.deepEqual(await boardOnPage(page), want, 'the board shows the position');
}

// The centre of a square on the screen, as the board is turned now.
export async function squareCentre(page, key) {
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

// A move made with two clicks: the piece, then its square.
export async function clickMove(page, uci) {
  for (const key of [uci.slice(0, 2), uci.slice(2, 4)]) {
    const { x, y } = await squareCentre(page, key);
    await page.mouse.click(x, y);
  }
}

// The moves of the list as shown, with their marks: "Nf6??".
export const moveList = (page) => page.$$eval('#moves .move', (els) => els.map((e) => e.textContent));

export async function waitForPlies(page, n) {
  await explained(page, page.waitForFunction((n) => document.querySelectorAll('#moves .move').length === n, n,
    { timeout: 60000 }));
}

// A picture of the page in --out once the pieces have come to rest.
export async function screenshot(page, name) {
  await page.waitForFunction(() => !document.querySelector('#board piece.anim, #board piece.fading'));
  await page.screenshot({ path: path.join(out, name) });
}
