// SPDX-License-Identifier: GPL-3.0-or-later
// The page's state: one record that every module reads and changes, the
// levels, and the two seams the modules meet at: views (what draws the
// page from the state) and modes (what a move, a takeback and "what next"
// mean in a game, an analysis, ...).
import { Game } from './game.js';

// The levels: go words, or a clock of minutes and seconds of increment.
export const LEVELS = [
  { id: 't0.1', name: '0.1 s a move', go: 'movetime 100' },
  { id: 't0.5', name: '0.5 s a move', go: 'movetime 500' },
  { id: 't1', name: '1 s a move', go: 'movetime 1000' },
  { id: 't3', name: '3 s a move', go: 'movetime 3000' },
  { id: 't10', name: '10 s a move', go: 'movetime 10000' },
  { id: 't60', name: '60 s a move', go: 'movetime 60000' },
  { id: 'd1', name: 'Depth 1', go: 'depth 1' },
  { id: 'd4', name: 'Depth 4', go: 'depth 4' },
  { id: 'd8', name: 'Depth 8', go: 'depth 8' },
  { id: 'd12', name: 'Depth 12', go: 'depth 12' },
  { id: 'c1+0', name: 'Clock 1+0', clock: [1, 0] },
  { id: 'c3+2', name: 'Clock 3+2', clock: [3, 2] },
  { id: 'c5+3', name: 'Clock 5+3', clock: [5, 3] },
  { id: 'c10+5', name: 'Clock 10+5', clock: [10, 5] },
  { id: 'c15+10', name: 'Clock 15+10', clock: [15, 10] },
];
export const DEFAULT_LEVEL = 't1';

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
