// SPDX-License-Identifier: GPL-3.0-or-later
// The time of a whole review in Chromium: a fixed game of 80 plies (the
// first 80 of Kasparov - Topalov, Wijk aan Zee 1999) opened on the page and
// reviewed through its button; prints the time of the walk through the
// positions and of the whole review with its deeper checks, the share of
// positions whose search reached the budget's depth, the positions checked,
// and the marks. Checks nothing.
//
//     node web/tests/review-speed.mjs [--root dist/web] [--runs 1] [--pgn file.pgn --game N] [--cores N]
//
// --cores: the page told the machine has N cores (the review runs one
// engine fewer, at most three; --cores 2 is one engine), instead of this
// machine's count.
// --pgn: the Nth game (from 1) of a PGN file instead, reviewed to its end.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';
import { enginesFor } from '../src/review/driver.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const root = path.resolve(arg('--root', path.join(here, '..', '..', 'dist', 'web')));
const runs = Number(arg('--runs', '1'));
const cores = arg('--cores') ? Number(arg('--cores')) : undefined;

export const GAME_80 = '[Event "Hoogovens"]\n[Site "Wijk aan Zee"]\n[Date "1999.01.20"]\n'
  + '[White "Kasparov, Garry"]\n[Black "Topalov, Veselin"]\n[Result "*"]\n\n'
  + '1. e4 d6 2. d4 Nf6 3. Nc3 g6 4. Be3 Bg7 5. Qd2 c6 6. f3 b5 7. Nge2 Nbd7 8. Bh6 Bxh6 '
  + '9. Qxh6 Bb7 10. a3 e5 11. O-O-O Qe7 12. Kb1 a6 13. Nc1 O-O-O 14. Nb3 exd4 15. Rxd4 c5 '
  + '16. Rd1 Nb6 17. g3 Kb8 18. Na5 Ba8 19. Bh3 d5 20. Qf4+ Ka7 21. Rhe1 d4 22. Nd5 Nbxd5 '
  + '23. exd5 Qd6 24. Rxd4 cxd4 25. Re7+ Kb6 26. Qxd4+ Kxa5 27. b4+ Ka4 28. Qc3 Qxd5 '
  + '29. Ra7 Bb7 30. Rxb7 Qc4 31. Qxf6 Kxa3 32. Qxa6+ Kxb4 33. c3+ Kxc3 34. Qa1+ Kd2 '
  + '35. Qb2+ Kd1 36. Bf1 Rd2 37. Rd7 Rxd7 38. Bxc4 bxc4 39. Qxh8 Rd3 40. Qa8 c3 *\n';

let text = GAME_80;
if (arg('--pgn')) {
  const games = fs.readFileSync(arg('--pgn'), 'utf8').split(/\n(?=\[Event )/);
  text = games[Number(arg('--game', '1')) - 1];
}
const plies = (() => {
  const moves = text.replace(/\[[^\]]*\]/g, '').replace(/\{[^}]*\}/g, '').replace(/\d+\.+/g, ' ')
    .split(/\s+/).filter((w) => w && !/^(1-0|0-1|1\/2-1\/2|\*)$/.test(w));
  return moves.length;
})();

const chromiumPath = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((f) => fs.existsSync(f));
const server = await serve({ root, port: 0 });
const browser = await chromium.launch({ executablePath: chromiumPath });
try {
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    if (cores) {
      await context.addInitScript((n) => Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => n }), cores);
    }
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForSelector('body[data-engine=ready]', { timeout: 30000 });
    if (!await page.$eval('#pgn-open-box', (d) => d.open)) await page.click('#pgn-open-box summary');
    await page.fill('#pgn-input', text);
    await page.click('#pgn-open');
    await page.waitForSelector('body[data-mode=analysis]');
    const start = Date.now();
    await page.click('#review-start');
    await page.waitForFunction((n) => new RegExp(`^All ${n} moves`).test(document.querySelector('#review-count').textContent),
      plies, { timeout: 600000 });
    const walked = (Date.now() - start) / 1000;
    await page.waitForSelector('#review-panel[data-done=true]', { timeout: 600000 });
    const seconds = (Date.now() - start) / 1000;
    const reached = Number(await page.getAttribute('#review-panel', 'data-reached'));
    const marks = await page.$$eval('#moves .move', (els) => els.filter((e) => e.querySelector('.glyph'))
      .map((e) => `${e.dataset.ply}:${e.textContent}`));
    const summary = await page.$$eval('#review-summary tr[data-color]', (rows) => rows
      .map((r) => [...r.children].map((c) => c.textContent).join(' ')));
    const count = await page.textContent('#review-count');
    const engines = enginesFor(await page.evaluate(() => navigator.hardwareConcurrency));
    console.log(`${engines} engine${engines > 1 ? 's' : ''}; ${plies} plies, ${plies + 1} positions: ${seconds.toFixed(1)} s (the walk ${walked.toFixed(1)} s); `
      + `depth reached in ${(reached * 100).toFixed(0)}% of the positions; ${count}`);
    console.log(`marks: ${marks.join(' ')}`);
    console.log(`summary (?! ? ?? loss accuracy): ${summary.join(' | ')}`);
    await page.screenshot({ path: path.join(arg('--out', '/tmp'), 'review-80.png') });
    await page.context().close();
  }
} finally {
  await browser.close();
  server.server.close();
}
