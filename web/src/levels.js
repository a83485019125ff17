// SPDX-License-Identifier: GPL-3.0-or-later
// The levels the page plays at and the ways to play them, in two tables:
// every level goes with every time control. A level is named by the rating
// it is asked to play at (the engine's UCI_Elo; null for the engine's full
// strength) and shows the rating it measured in matches (`measured`, the
// "about N" of its label); `bookMoves` is how many of its first moves come
// from the book of openings (book.js): none at full strength, which is the
// engine as it is, openings and all. A time control is a time a move or
// a depth (`go`, the go command's words for each move) or a clock
// (`clock`, [minutes, seconds of increment] for the game); the custom one
// is a clock of the player's own minutes and increment. Nothing here
// touches the page, so Node tests it.

// The engine's own strength, on the scale the rated levels are measured on.
export const FULL_STRENGTH_RATING = 1870;

export const RATED_LEVELS = [
  { id: 'elo800', name: '800', elo: 800, measured: 840, bookMoves: 3 },
  { id: 'elo1000', name: '1000', elo: 1000, measured: 1045, bookMoves: 4 },
  { id: 'elo1200', name: '1200', elo: 1200, measured: 1297, bookMoves: 5 },
  { id: 'elo1400', name: '1400', elo: 1400, measured: 1428, bookMoves: 6 },
  { id: 'elo1600', name: '1600', elo: 1600, measured: 1614, bookMoves: 7 },
  { id: 'elo1800', name: '1800', elo: 1800, measured: 1824, bookMoves: 8 },
  { id: 'full', name: 'Full strength', elo: null, measured: FULL_STRENGTH_RATING, bookMoves: 0 },
];

export const LEVELS = RATED_LEVELS;
export const DEFAULT_LEVEL = 'full';

// The custom clock's bounds, as the choice takes them.
export const CUSTOM_MINUTES = { min: 0.5, max: 180 };
export const CUSTOM_INCREMENT = { min: 0, max: 180 };
export const DEFAULT_CUSTOM = { minutes: 10, increment: 5 };

export const TIME_CONTROLS = [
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
  { id: 'custom', name: 'Custom clock', custom: true },
];
export const DEFAULT_TIME = 't1';

export const isRated = (level) => Boolean(level && level.elo);

// The text of the level's choice: "1200 (about 1297)", "Full strength
// (about 1870)".
export function levelLabel(level) {
  return `${level.name} (about ${level.measured})`;
}

// A custom clock's minutes and increment within their bounds, or null
// when either is not a number.
export function customClock(minutes, increment) {
  const m = Number(minutes);
  const i = Number(increment);
  if (!Number.isFinite(m) || !Number.isFinite(i) || String(minutes).trim() === '' || String(increment).trim() === '') return null;
  const clamp = (v, { min, max }) => Math.min(max, Math.max(min, v));
  return { minutes: clamp(Math.round(m * 2) / 2, CUSTOM_MINUTES), increment: clamp(Math.round(i), CUSTOM_INCREMENT) };
}

// The time control of an id, the custom one with its minutes and increment
// ({ minutes, increment }) as a clock: { id, name, go } or { id, name, clock }.
export function timeControl(id, custom = DEFAULT_CUSTOM) {
  const t = TIME_CONTROLS.find((c) => c.id === id) || TIME_CONTROLS.find((c) => c.id === DEFAULT_TIME);
  if (!t.custom) return t;
  const c = customClock(custom.minutes, custom.increment) || DEFAULT_CUSTOM;
  return { id: t.id, name: `Clock ${clockName(c.minutes, c.increment)}`, clock: [c.minutes, c.increment] };
}

// "5+3", "0.5+0".
export const clockName = (minutes, increment) => `${minutes}+${increment}`;

// The PGN's TimeControl of a clock: "300+3".
export const timeControlTag = (clock) => `${Math.round(clock[0] * 60)}+${clock[1]}`;

// The go command's words for a move at the level with a time a move or a
// depth. Below full strength the engine's choice among its near-best moves
// follows from the position, the go line and the games begun so far, so
// that a rated level's time a move varies by up to 99 ms (its own limits
// stop it long before): two games in which the player makes the same moves
// need not repeat, after a reload too.
export function goWords(level, time, rnd = Math.random) {
  if (!time.go) return undefined;
  const ms = isRated(level) && /^movetime (\d+)$/.exec(time.go);
  return ms ? `movetime ${Number(ms[1]) + Math.floor(rnd() * 100)}` : time.go;
}

// The options for every search that is not a game's move at a rated level:
// an analysis, a review, a game at full strength.
export const FULL_STRENGTH = [['UCI_LimitStrength', 'false']];

// The engine's options for a game's moves at the level, as setoption names
// and values, in the order they are sent.
export function levelOptions(level) {
  if (isRated(level)) return [['UCI_LimitStrength', 'true'], ['UCI_Elo', String(level.elo)]];
  return FULL_STRENGTH;
}
