// SPDX-License-Identifier: GPL-3.0-or-later
// The ends of a game that the players choose rather than the board: a
// resignation, an abort before both sides have moved, a draw agreed. Each is
// an outcome as Game.outcome() gives one ({ result, winner?, reason }, with
// its words in `text`), kept in the game as a fallen flag is (game.forfeit).
// Nothing here touches the page, so Node tests it.

const RESULT = { white: '1-0', black: '0-1' };
const NAME = { white: 'White', black: 'Black' };
const other = (color) => (color === 'white' ? 'black' : 'white');

// The reasons of these outcomes.
export const CHOSEN_ENDS = ['resignation', 'agreement', 'aborted'];

// The game ended by a choice of the players, not on the board or the clock.
export const endedByChoice = (game) => Boolean(game.forfeit && CHOSEN_ENDS.includes(game.forfeit.reason));

export function resignation(loser) {
  const winner = other(loser);
  return { result: RESULT[winner], winner, reason: 'resignation', text: `${NAME[loser]} resigns: ${NAME[winner]} wins.` };
}

export function agreedDraw() {
  return { result: '1/2-1/2', reason: 'agreement', text: 'Draw agreed.' };
}

// An aborted game has no result.
export function aborted() {
  return { result: '*', reason: 'aborted', text: 'Game aborted.' };
}

// A game may be aborted until both sides have made a move in it.
export function canAbort(game) {
  return !game.outcome() && game.ply < 2;
}

export function canResign(game) {
  return !game.outcome();
}

// The engine takes a draw when its own last score says it stands no better
// than level: DRAW_ACCEPT_CP is the most, in centipawns from its side, at
// which it still accepts.
export const DRAW_ACCEPT_CP = 0;

// The engine's answer to a draw offered by the player in game, the engine
// playing `engine` ('white' or 'black'): { accept, why }, where why is one
// of 'over' (the game has ended), 'thinking' (the engine is to move: offers
// are answered on the player's move), 'unsearched' (the last move is not the
// engine's, or carries no score: it has not searched the position on the
// board), 'level' (its score from its own side is at most DRAW_ACCEPT_CP, or
// a mate against it: accepted) and 'better' (declined).
//
// The score is the one the engine gave with its last move (Game records it
// from White's side, as { cp } or { mate }): the value of the line it chose,
// which leads to the position on the board now.
export function drawAnswer(game, engine) {
  if (game.outcome()) return { accept: false, why: 'over' };
  if (game.turn === engine) return { accept: false, why: 'thinking' };
  const last = game.moves[game.ply - 1];
  if (!last || game.position(game.ply - 1).turn !== engine || !last.score) return { accept: false, why: 'unsearched' };
  const sign = engine === 'white' ? 1 : -1;
  const { cp, mate } = last.score;
  const level = mate !== undefined ? sign * mate < 0 : sign * cp <= DRAW_ACCEPT_CP;
  return level ? { accept: true, why: 'level' } : { accept: false, why: 'better' };
}
