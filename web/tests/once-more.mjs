// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a browser suite, and once more if it fails: a whole page in
// Chromium beside a running engine is the one kind of test here whose rare
// failure has not yet been reproduced on demand. The first run's failure
// stays in the output, under a line that says it was run again, so that it
// is read and not lost; a suite that fails twice fails.
//
//     node web/tests/once-more.mjs web/tests/review.browser.test.mjs --root dist/web --out build/web-test
import { spawnSync } from 'node:child_process';
import path from 'node:path';

const SKIPPED = 77;
const [suite, ...args] = process.argv.slice(2);
const run = () => spawnSync(process.execPath, [suite, ...args], { stdio: 'inherit' }).status ?? 1;

let status = run();
if (status !== 0 && status !== SKIPPED) {
  console.log(`# ${path.basename(suite)} failed (exit ${status}); the failure is above. Running it once more.`);
  status = run();
  console.log(`# ${path.basename(suite)} ${status === 0 ? 'passed the second time' : 'failed again'}.`);
}
process.exit(status);
