// SPDX-License-Identifier: GPL-3.0-or-later
// The page across a reload: the game, the level, the clock, the board's
// orientation, an analysis, ..., in the browser's local storage, as one
// record of parts.
//
// What comes back from the storage may have been written by an older page,
// cut short, or changed by hand, so it is read by one reader, here, that
// checks every field before the page uses any: a part that is not what its
// save() writes is left out (the page keeps its default for it) and named
// in a notice; the others are kept; no error gets out.
//
// Each part is one entry of the table below, registered where its state
// lives, as the module loads (the page restores before it builds):
//
//     addStoredPart('clock', {
//       label: 'the clock',          // the words the notice names it by
//       save: () => state.clock,     // its data, plain JSON; undefined leaves it out
//       read: (data) => ...,         // the data checked: the value for restore(),
//                                    // or it throws (checks.js: a Refused, in
//                                    // words: "its white time is not a number")
//       restore: (value) => { state.clock = value; },
//       reset: () => { ... },        // optional: the part's defaults again, after
//                                    // a restore() that threw part way
//     });
//
// A part missing from the record (a first visit, an older page) keeps its
// default without a word; read() is given only what is there, null included.
import { Game } from './game.js';
import { DEFAULT_LEVEL, LEVELS, state } from './state.js';
import { TIME_CONTROLS, timeControl } from './levels.js';
import { remaining } from './clock.js';
import {
  Refused, boolean, isObject, number, object, oneOf, refuse,
} from './checks.js';

const STORAGE_KEY = 'pelimora.page.v1';

// name -> { label, save, read, restore, reset }, in the order registered,
// which is the order of restoring.
const parts = new Map();

export function addStoredPart(name, { label = name, save: saveFn, read = (v) => v, restore: restoreFn, reset }) {
  parts.set(name, { label, save: saveFn, read, restore: restoreFn, reset });
}

// ---- the page's own parts ----

const side = (v, what) => oneOf(v, ['white', 'black'], what);
// The most a clock may show: a day (a 15+10 game would need thousands of
// moves to come near it).
const MAX_CLOCK_MS = 24 * 3600 * 1000;

addStoredPart('game', {
  label: 'the game',
  save: () => state.game.toJSON(),
  read: (data) => Game.fromJSON(data),
  restore: (game) => {
    state.game = game;
  },
  reset: () => {
    state.game = new Game();
  },
});
addStoredPart('human', {
  label: 'the side you play',
  save: () => state.human,
  read: (v) => side(v, 'it'),
  restore: (v) => {
    state.human = v;
  },
  reset: () => {
    state.human = 'white';
  },
});
// The level and the level of the game: an older page's record may name a
// time control (a time a move, a depth, a clock) as its level, which was
// played at full strength.
function readLevel(v) {
  if (LEVELS.some((l) => l.id === v)) return { level: v };
  const t = TIME_CONTROLS.find((c) => c.id === v && !c.custom);
  if (t) return { level: 'full', time: t.id };
  return refuse('it is not one of the page\'s levels');
}
addStoredPart('level', {
  label: 'the level',
  save: () => state.level,
  read: readLevel,
  restore: ({ level: id, time }) => {
    state.level = id;
    if (time) state.time = time;
  },
  reset: () => {
    state.level = DEFAULT_LEVEL;
  },
});
addStoredPart('gameLevel', {
  label: 'the level of the game',
  save: () => state.gameLevel,
  read: readLevel,
  restore: ({ level: id, time }) => {
    state.gameLevel = id;
    const t = time && timeControl(time);
    if (t && t.clock) state.gameClock = t.clock;
  },
  reset: () => {
    state.gameLevel = undefined;
  },
});
addStoredPart('clock', {
  label: 'the clock',
  save: () => state.clock && { white: remaining('white'), black: remaining('black'), inc: state.clock.inc },
  read: (v) => {
    if (v === null) return null;
    object(v, 'it');
    return {
      white: number(v.white, 0, MAX_CLOCK_MS, 'its white time'),
      black: number(v.black, 0, MAX_CLOCK_MS, 'its black time'),
      inc: number(v.inc, 0, 3600 * 1000, 'its increment'),
    };
  },
  restore: (v) => {
    state.clock = v;
  },
  reset: () => {
    state.clock = null;
  },
});
addStoredPart('orientation', {
  label: 'the side the board is seen from',
  save: () => state.orientation,
  read: (v) => side(v, 'it'),
  restore: (v) => {
    state.orientation = v;
  },
  reset: () => {
    state.orientation = 'white';
  },
});
addStoredPart('coordinates', {
  label: 'the coordinates switch',
  save: () => state.coordinates,
  read: (v) => boolean(v, 'it'),
  restore: (v) => {
    state.coordinates = v;
  },
  reset: () => {
    state.coordinates = true;
  },
});

// ---- saving ----

export function save() {
  const data = {};
  for (const [name, part] of parts) {
    try {
      const value = part.save();
      if (value !== undefined) data[name] = value;
    } catch {
      // A part that cannot say what it holds is left out; the others are saved.
    }
  }
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(data));
  } catch {
    // Private windows may refuse, a full storage too; the page works on without it.
  }
}

// The clock's time left is saved as it runs, and whenever the page goes.
export function keepSaved() {
  window.addEventListener('pagehide', save);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') save();
  });
}

// ---- reading back ----

// Why a part was refused, in a few words: a check's own, or the first
// words of any other error's.
function why(e) {
  const text = e instanceof Refused ? e.message : String((e && e.message) || e);
  return text.length > 120 ? `${text.slice(0, 117)}...` : text;
}

// Puts the saved record's parts into the state. Returns null, or the words
// of the notice that names what was left out. Never throws.
export function restore() {
  let data;
  try {
    const text = localStorage.getItem(STORAGE_KEY);
    if (text === null) return null;
    data = JSON.parse(text);
  } catch (e) {
    return `The saved page could not be read back (${why(e)}), so a new game begins.`;
  }
  return restoreFrom(data);
}

// The same for a record already read (the tests give it one).
export function restoreFrom(data) {
  if (!isObject(data)) return 'The saved page could not be read back (it is not a record), so a new game begins.';
  const dropped = [];
  for (const [name, part] of parts) {
    if (!Object.prototype.hasOwnProperty.call(data, name) || data[name] === undefined) continue;
    let value;
    try {
      value = part.read(data[name]);
    } catch (e) {
      dropped.push(`${part.label} (${why(e)})`);
      continue;
    }
    try {
      part.restore(value);
    } catch (e) {
      dropped.push(`${part.label} (${why(e)})`);
      resetPart(part);
    }
  }
  if (!dropped.length) return null;
  return `Part of the saved page could not be read back and was left out: ${dropped.join('; ')}.`;
}

function resetPart(part) {
  try {
    if (part.reset) part.reset();
  } catch {
    // Nothing more can be done for it; the others go on.
  }
}

// Every part back to its defaults: for a page that could not be shown with
// what was read back (main.js).
export function resetAll() {
  for (const part of parts.values()) resetPart(part);
}
