// SPDX-License-Identifier: GPL-3.0-or-later
// The levels the page plays at, in one table. A rated level is named by the
// rating it is asked to play at (the engine's UCI_Elo; null for the engine's
// full strength) and shows the rating it measured in matches (`measured`,
// the "about N" of its label); `go` is the go command's words for each of
// its moves, or `clock` a clock of [minutes, seconds of increment] for the
// game. The custom levels are a time a move, a fixed depth or a clock, all
// at full strength. Nothing here touches the page, so Node tests it.

// The engine's own strength, on the scale the rated levels are measured on.
export const FULL_STRENGTH_RATING = 1870;

// A rated level thinks at most this long a move; below full strength the
// engine's own limits for the level end its search much sooner.
const RATED_GO = 'movetime 2000';

export const RATED_LEVELS = [
  { id: 'elo800', name: '800', elo: 800, measured: 840, go: RATED_GO },
  { id: 'elo1000', name: '1000', elo: 1000, measured: 1045, go: RATED_GO },
  { id: 'elo1200', name: '1200', elo: 1200, measured: 1297, go: RATED_GO },
  { id: 'elo1400', name: '1400', elo: 1400, measured: 1428, go: RATED_GO },
  { id: 'elo1600', name: '1600', elo: 1600, measured: 1614, go: RATED_GO },
  { id: 'elo1800', name: '1800', elo: 1800, measured: 1824, go: RATED_GO },
  { id: 'full', name: 'Full strength', elo: null, measured: FULL_STRENGTH_RATING, go: 'movetime 1000' },
];

export const CUSTOM_LEVELS = [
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

export const LEVELS = [...RATED_LEVELS, ...CUSTOM_LEVELS];
export const DEFAULT_LEVEL = 't1';

export const isRated = (level) => 'measured' in level;

// The text of the level's choice: "1200 (about 1200)", "Full strength
// (about 1870)", "1 s a move".
export function levelLabel(level) {
  return isRated(level) ? `${level.name} (about ${level.measured})` : level.name;
}

// The go command's words for a move at the level. Below full strength the
// engine's choice among its near-best moves follows from the position, the
// go line and the games begun so far, so that a rated level's time a move
// varies by up to 99 ms (its own limits stop it long before): two games in
// which the player makes the same moves need not repeat, after a reload too.
export function goWords(level, rnd = Math.random) {
  const time = level.elo && /^movetime (\d+)$/.exec(level.go);
  return time ? `movetime ${Number(time[1]) + Math.floor(rnd() * 100)}` : level.go;
}

// The options for every search that is not a game's move at a rated level:
// an analysis, a review, a custom level.
export const FULL_STRENGTH = [['UCI_LimitStrength', 'false']];

// The engine's options for a game's moves at the level, as setoption names
// and values, in the order they are sent.
export function levelOptions(level) {
  if (level && level.elo) return [['UCI_LimitStrength', 'true'], ['UCI_Elo', String(level.elo)]];
  return FULL_STRENGTH;
}
