// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the engine in the browser beside the native one: the same
// searches (fixed depth, so the same nodes) with pelimora.wasm in Debian's
// Chromium and with build/pelimora, and their nodes per second. Also how
// long the page takes to be ready to play. Prints figures; checks nothing.
//
//     node web/tests/nps.mjs [--root dist/web] [--engine build/pelimora] [--depth 12]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const root = path.resolve(arg('--root', path.join(repo, 'dist', 'web')));
const native = path.resolve(arg('--engine', path.join(repo, 'build', 'pelimora')));
const depth = Number(arg('--depth', '12'));

const POSITIONS = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  '2r3k1/5pp1/1p2p2p/p2pP3/P2P1P2/1P2K1P1/7P/2R5 b - - 0 30',
];

// The last info line with nodes and time before bestmove.
function figures(lines) {
  let nodes = 0;
  let time = 0;
  for (const line of lines) {
    const n = line.match(/\bnodes (\d+)/);
    const t = line.match(/\btime (\d+)/);
    if (n && t) {
      nodes = Number(n[1]);
      time = Number(t[1]);
    }
  }
  return { nodes, time, nps: time ? Math.round((nodes * 1000) / time) : 0 };
}

async function nativeRuns() {
  const child = spawn(native, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  let buffer = '';
  let waiting = null;
  const lines = [];
  child.stdout.on('data', (d) => {
    buffer += d;
    let i;
    while ((i = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, i).trim();
      buffer = buffer.slice(i + 1);
      lines.push(line);
      if (waiting && line.startsWith(waiting.word)) {
        const w = waiting;
        waiting = null;
        w.resolve();
      }
    }
  });
  const ask = (text, word) => new Promise((resolve) => {
    waiting = { word, resolve };
    child.stdin.write(text + '\n');
  });
  await ask('uci', 'uciok');
  const out = [];
  for (const fen of POSITIONS) {
    await ask('ucinewgame\nisready', 'readyok');
    lines.length = 0;
    await ask(`position fen ${fen}\ngo depth ${depth}`, 'bestmove');
    out.push(figures(lines));
  }
  child.stdin.end('quit\n');
  return out;
}

async function browserRuns(browser, url) {
  const page = await browser.newPage();
  await page.goto(url + 'nps.html');
  const ask = async (text, word) => {
    const from = await page.evaluate(() => window.lines.length);
    await page.evaluate((t) => t.split('\n').forEach((l) => window.uci(l)), text);
    await page.waitForFunction(([from, word]) => window.lines.slice(from).some((l) => l.startsWith(word)),
      [from, word], { timeout: 600000, polling: 50 });
    return page.evaluate((from) => window.lines.slice(from), from);
  };
  await ask('uci', 'uciok');
  const out = [];
  for (const fen of POSITIONS) {
    await ask('ucinewgame\nisready', 'readyok');
    out.push(figures(await ask(`position fen ${fen}\ngo depth ${depth}`, 'bestmove')));
  }
  await page.close();
  return out;
}

async function readyTime(browser, url) {
  const times = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const start = Date.now();
    await page.goto(url);
    await page.waitForSelector('body[data-engine=ready]', { timeout: 60000, polling: 10 });
    times.push(Date.now() - start);
    await context.close();
  }
  return times;
}

// The page and a copy of dist/web with the bare engine page beside it.
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelimora-nps-'));
fs.cpSync(root, dir, { recursive: true });
fs.writeFileSync(path.join(dir, 'nps.html'),
  '<!doctype html><meta charset="utf-8"><title>nps</title><script type="module" src="nps.js"></script>\n');
await esbuild.build({ entryPoints: [path.join(here, 'nps-page.mjs')], bundle: true, format: 'esm',
  outfile: path.join(dir, 'nps.js'), logLevel: 'warning' });
const { server, url } = await serve({ root: dir, port: 0 });
const chromiumPath = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic'],
});
try {
  const ready = await readyTime(browser, url);
  console.log(`The page is ready to play (engine said readyok) ${ready.join(', ')} ms after it was opened.`);
  console.log(`go depth ${depth} from each position, build/pelimora and pelimora.wasm in Chromium:`);
  const a = await nativeRuns();
  const b = await browserRuns(browser, url);
  let na = 0;
  let ta = 0;
  let nb = 0;
  let tb = 0;
  console.log('  position                                              nodes  native nps  nodes  wasm nps   ratio');
  POSITIONS.forEach((fen, i) => {
    na += a[i].nodes; ta += a[i].time; nb += b[i].nodes; tb += b[i].time;
    const ratio = a[i].nps ? (b[i].nps / a[i].nps).toFixed(2) : '-';
    console.log(`  ${fen.slice(0, 50).padEnd(50)} ${String(a[i].nodes).padStart(9)} ${String(a[i].nps).padStart(10)} ${String(b[i].nodes).padStart(9)} ${String(b[i].nps).padStart(9)}   ${ratio}`);
  });
  const npsA = Math.round((na * 1000) / ta);
  const npsB = Math.round((nb * 1000) / tb);
  console.log(`  all: native ${npsA} nps, wasm ${npsB} nps: ${(npsB / npsA).toFixed(2)}x${na === nb ? '' : ' (the node counts differ)'}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
