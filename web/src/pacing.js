// SPDX-License-Identifier: GPL-3.0-or-later
// How long a rated level seems to think before its reply shows: the time a
// person of its rating would take on the game's clock, from the position.
// The engine's own search is as short as the level makes it; the page only
// waits before it shows the move (play.js). Full strength shows its move
// when its search ends.
//
// The rule: a move's budget is what a person spends on an average move
// (on a clock a thirtieth of the time left and three quarters of the
// increment; with a time a move that time; with a depth 2 s), times the
// level's pace (0.55 at 800 up to 1 at 1800) and times the position's:
//   an only move         none: the least pause
//   a move from the book 0.3 (an opening known by heart)
//   an obvious recapture 0.3 (taking back on the square just taken on)
//   out of check         0.6
//   the opening          0.6 (the first 8 moves each, out of the book)
//   a sharp middlegame   1.6 (pieces on, and three or more captures or
//                            checks to choose from, or the reply one)
//   another middlegame   1
//   an ending            0.8 (at most two pieces a side, besides pawns)
// and by a random 0.75 to 1.25. It is never under MIN_PACE_MS, and never
// over what the clock allows: an eighth of the time left and the increment,
// and at most the time left less CLOCK_MARGIN_MS. The clock comes first:
// with less than that left, the reply shows when the search ends.
import { attacks } from 'chessops/attacks';
import { legalMove } from './game.js';
import { isRated } from './levels.js';

export const MIN_PACE_MS = 400;
export const CLOCK_MARGIN_MS = 2000;

const SITUATION = {
  'only move': 0, book: 0.3, recapture: 0.3, check: 0.6, opening: 0.6, sharp: 1.6, middlegame: 1, ending: 0.8,
};

// The level's pace: the share of the budget it spends, 0.55 at 800 to 1 at 1800.
export function levelPace(level) {
  return Math.min(1, 0.55 + (Math.max(800, level.elo) - 800) * 0.00045);
}

// What kind of move the reply is in pos, the position before it:
// prev is the move that led to pos ({ uci, san }) or undefined.
export function situation(pos, reply, { prev, fromBook = false, ply = 0 } = {}) {
  const dests = pos.allDests();
  let legal = 0;
  for (const [, d] of dests) legal += d.size();
  if (legal <= 1) return 'only move';
  if (fromBook) return 'book';
  const move = legalMove(pos, reply);
  const target = move ? pos.board.get(move.to) : undefined;
  const captures = target && target.color !== pos.turn;
  if (captures && prev && prev.san.includes('x') && prev.uci.slice(2, 4) === reply.slice(2, 4)) return 'recapture';
  if (pos.isCheck()) return 'check';
  const pieces = (color) => [...pos.board[color]].filter((sq) => {
    const role = pos.board.get(sq).role;
    return role !== 'pawn' && role !== 'king';
  }).length;
  if (pieces('white') <= 2 && pieces('black') <= 2) return 'ending';
  if (ply < 16) return 'opening';
  return tension(pos) >= 3 || captures || givesCheck(pos, move) ? 'sharp' : 'middlegame';
}

// The captures and checks the side to move has.
function tension(pos) {
  let n = 0;
  for (const [from, d] of pos.allDests()) {
    for (const to of d) {
      const target = pos.board.get(to);
      if ((target && target.color !== pos.turn) || givesCheck(pos, { from, to })) n++;
    }
  }
  return n;
}

function givesCheck(pos, move) {
  if (!move) return false;
  const next = pos.clone();
  next.play(move);
  return next.isCheck();
}

// The longest pause the clock allows now, in ms: Infinity without a clock.
export function clockCap(clock) {
  if (!clock) return Infinity;
  return Math.max(0, Math.min(clock.remaining / 8 + clock.inc, clock.remaining - CLOCK_MARGIN_MS));
}

// The time, in ms from the start of the level's turn, at which its reply
// shows. time: the time control (levels.js); clock: { remaining, inc } in
// ms for the level's side, on a clock; kind: situation()'s word; rnd() in
// [0, 1). 0 for full strength.
export function paceMs({ level, time, clock, kind, rnd = Math.random }) {
  if (!isRated(level)) return 0;
  let budget;
  let cap = clockCap(clock);
  if (clock) budget = clock.remaining / 30 + clock.inc * 0.75;
  else {
    const ms = time && time.go && /^movetime (\d+)$/.exec(time.go);
    budget = ms ? Number(ms[1]) : 2000;
    cap = ms ? Math.max(MIN_PACE_MS, budget) : 2 * budget;
  }
  const want = budget * levelPace(level) * SITUATION[kind] * (0.75 + 0.5 * rnd());
  return Math.round(Math.min(cap, Math.max(MIN_PACE_MS, want)));
}
