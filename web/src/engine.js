// SPDX-License-Identifier: GPL-3.0-or-later
// The page's use of the engine: starting it in its worker, the log of the
// conversation, and a search of a game's position whose info lines become
// state.think (depth, score from White's side, the line in SAN, nps).
import { startEngine } from '../engine/client.mjs';
import { sanLine, whiteScore } from './game.js';
import { FULL_STRENGTH } from './levels.js';
import { OWN_OPTIONS, REVIEW_OPTIONS } from './review/engine.js';
import { Uci } from './uci.js';
import { $, render, state } from './state.js';

// Others that hear every line the engine writes: fn(line).
const listeners = [];

export function onEngineLine(fn) {
  listeners.push(fn);
}

// The red notice at the top: what went wrong, until the next new game.
export function showNotice(text) {
  $('notice').textContent = text;
  $('notice').hidden = false;
}

export function clearNotice() {
  $('notice').hidden = true;
  $('notice').textContent = '';
}

// Starts the engine; resolves once it has said uciok and readyok, with
// state.uci set.
export async function startUci() {
  const log = $('engine-log');
  let engine = null;
  const client = startEngine({
    workerUrl: new URL('worker.js', document.baseURI).href,
    wasmUrl: new URL('pelimora.wasm', document.baseURI).href,
    onLine: (line) => {
      if (!line.startsWith('info')) log.textContent += line + '\n';
      if (engine) engine.receive(line);
      for (const fn of listeners) fn(line);
    },
    onError: (text) => showNotice(`The engine failed: ${text}. Reload the page to start it again.`),
    onExit: () => {
      showNotice('The engine has stopped. Reload the page to start it again.');
      state.engineFailed = true;
      render();
    },
  });
  const send = (line) => {
    if (!line.startsWith('position')) log.textContent += '> ' + line + '\n';
    client.send(line);
  };
  engine = new Uci(send);
  const name = await engine.init();
  state.uci = engine;
  $('engine-name').textContent = name || 'Pelimora';
  $('engine-state').hidden = true;
  document.body.dataset.engine = 'ready';
}

// Starts another engine, for the review's searches alone (play and the
// analysis keep to state.uci); its lines go to no log. Returns { ready,
// terminate }: ready resolves once it has said uciok and readyok to { uci,
// dead }, dead a promise that rejects when it fails or stops; ready rejects
// so when that comes first. terminate() ends it, ready or not.
export function startExtraEngine() {
  let uci = null;
  let fail;
  const dead = new Promise((resolve, reject) => {
    fail = reject;
  });
  dead.catch(() => {});
  let client = null;
  const ready = (async () => {
    client = startEngine({
      workerUrl: new URL('worker.js', document.baseURI).href,
      wasmUrl: new URL('pelimora.wasm', document.baseURI).href,
      onLine: (line) => uci && uci.receive(line),
      onError: (text) => fail(new Error(`an engine of the review failed: ${text}`)),
      onExit: () => fail(new Error('an engine of the review stopped')),
    });
    uci = new Uci((line) => client.send(line));
    await Promise.race([uci.init(), dead]);
    return { uci, dead };
  })();
  return {
    ready,
    terminate: () => client && client.terminate(),
  };
}

// Searches the game's position now with the words of a go command, its
// info lines shown as state.think while the game is unchanged (the same
// generation). Resolves to { bestmove, cancelled, stale, refusal, last }:
// refusal is the engine's words when it did not take the position (its
// bestmove is then another position's), last the score and depth of the
// last whole iteration, for the move's record.
// options: strength, the engine's strength options (levels.js), full
// strength unless a game's move at a rated level asks for less; multipv,
// the lines to search (1, a game's, unless said); onInfo(info), every info
// line of the search as parseInfo reads it; judging, the review's judging
// evaluation and larger table instead of the engine's own (review/engine.js).
export async function search(game, words, { strength = FULL_STRENGTH, multipv = 1, onInfo, judging = false } = {}) {
  const gen = state.generation;
  const pos = game.position();
  state.think = { started: performance.now() };
  render('think');
  let last = null;
  const result = await state.uci.go(game.startFen, game.moves.map((m) => m.uci), words, (info) => {
    if (gen !== state.generation) return;
    last = noteInfo(pos, info, last);
    if (onInfo) onInfo(info);
  }, [...strength, ['MultiPV', String(multipv)], ...(judging ? REVIEW_OPTIONS : OWN_OPTIONS)]);
  if (gen === state.generation && state.think) state.think.started = undefined;
  return { ...result, stale: gen !== state.generation, last };
}

// Keeps what an info line says about the position pos: the latest depth,
// score and line of the main variation, nps from any line.
function noteInfo(pos, info, last) {
  const think = { ...(state.think || {}) };
  if (info.nps !== undefined) think.nps = info.nps;
  if (info.depth !== undefined && info.pv && info.pv.length && (!info.multipv || info.multipv === 1)) {
    const score = whiteScore(info, pos.turn);
    if (score && !info.bound) {
      think.depth = info.depth;
      think.score = score;
      think.pv = sanLine(pos, info.pv);
      last = { score, depth: info.depth };
    }
  } else if (info.depth !== undefined && think.depth === undefined) {
    think.depth = info.depth;
  }
  if (info.nodes !== undefined) think.nodes = info.nodes;
  state.think = think;
  render('think');
  return last;
}
