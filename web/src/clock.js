// SPDX-License-Identifier: GPL-3.0-or-later
// The game's clock: the time each side has left, the increment, which side's
// clock runs, the fall of a flag, and the clock as text.
import { state } from './state.js';

// A clock of [minutes, seconds of increment] at its start.
export function freshClock([minutes, increment]) {
  const ms = Math.round(minutes * 60000);
  return { white: ms, black: ms, inc: increment * 1000 };
}

// The plies of a game before its clock starts: as on lichess, the clock
// runs from the first move of each side on.
export const FREE_PLIES = 2;

// The side whose clock runs now, or null.
export function runningSide() {
  const game = state.game;
  if (!state.clock || !state.uci || state.mode !== 'play' || game.outcome()) return null;
  return game.ply >= FREE_PLIES ? game.turn : null;
}

// The time color has left now, in ms (Infinity without a clock).
export function remaining(color) {
  const c = state.clock;
  if (!c) return Infinity;
  return runningSide() === color ? c[color] - (performance.now() - state.turnStarted) : c[color];
}

// The side to move starts its turn now.
export function startTurn() {
  state.turnStarted = performance.now();
}

// The clock of the side to move stands still from now (an analysis).
export function pauseClock() {
  const side = runningSide();
  if (side) state.clock[side] = remaining(side);
}

// mover has made a move: its time is taken and the increment given, once
// the clock runs; the other side's turn begins.
export function clockAfterMove(mover) {
  if (state.clock && runningSide() === mover) state.clock[mover] = remaining(mover) + state.clock.inc;
  startTurn();
}

// The side whose time has run out, or null.
export function fallen() {
  const side = runningSide();
  return side && remaining(side) <= 0 ? side : null;
}

// The go command's words for the engine's move on the clock.
export function clockWords() {
  const c = state.clock;
  const ms = (color) => Math.max(1, Math.round(remaining(color)));
  return `wtime ${ms('white')} btime ${ms('black')} winc ${c.inc} binc ${c.inc}`;
}

// "4:59", and with tenths under 10 s: "0:09.4".
export function clockText(ms) {
  const t = Math.max(0, ms);
  const s = Math.floor(t / 1000);
  const m = Math.floor(s / 60);
  const text = `${m}:${String(s % 60).padStart(2, '0')}`;
  return t < 10000 ? `${text}.${Math.floor((t % 1000) / 100)}` : text;
}
