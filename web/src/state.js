// SPDX-License-Identifier: GPL-3.0-or-later
// The page's state: one record that every module reads and changes, the
// levels, and the two seams the modules meet at: views (what draws the
// page from the state) and modes (what a move, a takeback and "what next"
// mean in a game, an analysis, ...).
import { Game } from './game.js';
import { DEFAULT_LEVEL, LEVELS } from './levels.js';

// The levels (levels.js): rated ones, and custom ones of a time, a depth or a clock.
export { DEFAULT_LEVEL, LEVELS } from './levels.js';

export const state = {
  mode: 'play', // a name given to addMode: 'play', 'analysis'
  game: new Game(),
  human: 'white',
  level: DEFAULT_LEVEL, // the level chosen, for the next move
  gameLevel: undefined, // the level the game was started or last set at
  clock: null, // { white, black, inc } in ms while the game has a clock
  turnStarted: 0, // performance.now() when the side to move started
  orientation: 'white',
  coordinates: true,
  view: null, // the ply looked at in the move list, null for the last
  analysis: null, // { game, running, searching }
  think: null, // what the engine last said: { depth, score, nps, pv }
  pending: null, // a promotion waiting for its piece: { from, to }
  uci: null, // the engine (a Uci of uci.js), once it has said uciok
  engineFailed: false, // true when the engine cannot run or has stopped
  generation: 0, // changes whenever the game changes under a search
};

export const $ = (id) => document.getElementById(id);
export const other = (color) => (color === 'white' ? 'black' : 'white');

export const levelOf = (id) => LEVELS.find((l) => l.id === id);
export const level = () => levelOf(state.level) || levelOf(DEFAULT_LEVEL);
// The game on the board: the game against the engine, or the analysis.
export const current = () => {
  if (state.mode === 'analysis') return state.analysis.game;
  if (state.mode === 'review') return state.review.game;
  if (state.mode === 'practice') return state.practice.game;
  return state.game;
};
export const viewPly = () => (state.view === null ? current().ply : state.view);

// A search under way for the game as it was becomes stale.
export function changed() {
  state.generation++;
}

// ---- views: each draws its part of the page from the state ----

const views = [];

// name: what it draws ('board', 'think', ...), for a render of that part.
export function addView(name, draw) {
  views.push({ name, draw });
}

// Draws the named views, or all of them.
export function render(...names) {
  for (const v of views) if (!names.length || names.includes(v.name)) v.draw(state);
}

// ---- modes: what the board's moves and the buttons do ----
// A mode is { next(), mover(), move(uci), takeback(), canTakeBack(),
// status() }: next() starts whatever the engine is to do now (its move, a
// search); mover() is the side the player may move on the board now, or
// undefined; move() is the player's legal move made on the board;
// takeback() and canTakeBack() are the Takeback button's; status() the
// status line's words for the position now while the game goes on.

const modes = {};

export function addMode(name, mode) {
  modes[name] = mode;
}

export const mode = () => modes[state.mode];
export const next = () => mode().next();
