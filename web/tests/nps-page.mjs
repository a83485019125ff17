// SPDX-License-Identifier: GPL-3.0-or-later
// The engine alone on a page, for web/tests/nps.mjs: window.uci(line) sends a
// command, window.lines holds what the engine wrote.
import { startEngine } from '../engine/client.mjs';

window.lines = [];
const engine = startEngine({
  workerUrl: new URL('worker.js', document.baseURI).href,
  wasmUrl: new URL('pelimora.wasm', document.baseURI).href,
  onLine: (line) => window.lines.push(line),
});
window.uci = (line) => engine.send(line);
