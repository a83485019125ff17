// SPDX-License-Identifier: GPL-3.0-or-later
// The page across a reload: the game, the level, the clock, the board's
// orientation and an analysis, in the browser's local storage.
import { Game } from './game.js';
import { LEVELS, state } from './state.js';
import { remaining } from './clock.js';

const STORAGE_KEY = 'pelimora.page.v1';

// Other modules' parts of the saved record: name -> { save(), restore(data) }.
const parts = {};

export function addStoredPart(name, part) {
  parts[name] = part;
}

export function save() {
  try {
    const clock = state.clock && {
      white: remaining('white'),
      black: remaining('black'),
      inc: state.clock.inc,
    };
    const data = {
      game: state.game.toJSON(),
      human: state.human,
      level: state.level,
      gameLevel: state.gameLevel,
      clock,
      orientation: state.orientation,
      coordinates: state.coordinates,
    };
    for (const [name, part] of Object.entries(parts)) data[name] = part.save();
    localStorage.setItem(STORAGE_KEY, JSON.stringify(data));
  } catch {
    // Private windows may refuse; the page works on without it.
  }
}

// The clock's time left is saved as it runs, and whenever the page goes.
export function keepSaved() {
  window.addEventListener('pagehide', save);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') save();
  });
}

// Puts the saved page back into the state. Returns null, or the words for
// the notice when the saved game could not be read back.
export function restore() {
  let data;
  try {
    data = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
  } catch {
    data = null;
  }
  if (!data) return null;
  try {
    state.game = Game.fromJSON(data.game);
    state.human = data.human === 'black' ? 'black' : 'white';
    if (LEVELS.some((l) => l.id === data.level)) state.level = data.level;
    state.gameLevel = data.gameLevel;
    state.clock = data.clock && {
      white: Number(data.clock.white), black: Number(data.clock.black), inc: Number(data.clock.inc),
    };
    state.orientation = data.orientation === 'black' ? 'black' : 'white';
    state.coordinates = data.coordinates !== false;
    for (const [name, part] of Object.entries(parts)) if (name in data) part.restore(data[name]);
  } catch (e) {
    state.game = new Game();
    state.mode = 'play';
    state.analysis = null;
    state.clock = null;
    return `The saved game could not be read back (${e.message || e}), so a new one begins.`;
  }
  return null;
}
