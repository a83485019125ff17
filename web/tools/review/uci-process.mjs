// SPDX-License-Identifier: GPL-3.0-or-later
// A UCI engine as a child process, driven by the page's own Uci class:
// for the review's measuring scripts.
import { spawn } from 'node:child_process';
import readline from 'node:readline';
import { Uci } from '../../src/uci.js';

export async function startUci(command, options = {}) {
  const child = spawn(command[0], command.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
  const uci = new Uci((line) => child.stdin.write(`${line}\n`));
  readline.createInterface({ input: child.stdout }).on('line', (line) => uci.receive(line));
  await uci.init();
  for (const [name, value] of Object.entries(options)) {
    uci.send(`setoption name ${name} value ${value}`);
    uci.options[name] = String(value);
  }
  await uci.newGame();
  uci.quit = () => child.stdin.end('quit\n');
  return uci;
}

// One search: { cp | mate (side to move), depth, pv, bestmove } from the
// last whole iteration.
export async function searchOnce(uci, fen, moves, words, options = []) {
  let last = null;
  const r = await uci.go(fen, moves, words, (info) => {
    if (info.depth !== undefined && info.pv && info.pv.length && !info.bound
        && (info.cp !== undefined || info.mate !== undefined)) last = info;
  }, options);
  if (!last) return { bestmove: r.bestmove, depth: 0, pv: [] };
  return { cp: last.cp, mate: last.mate, depth: last.depth, pv: last.pv, bestmove: r.bestmove };
}
