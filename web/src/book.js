// SPDX-License-Identifier: GPL-3.0-or-later
// The book of openings the levels play their first moves from: the
// mainstream of GNU Chess's opening book (book-data.js, made by
// web/tools/make-book.mjs), each move weighted by how often it was played.
// A level plays from it while the game follows it from the usual start,
// up to its own move number bookMoves (levels.js): the lower the level,
// the sooner it leaves the book.
import BOOK from './book-data.js';
import { INITIAL_FEN } from './game.js';

// The book's moves, [[uci, weight]], in the position after the game's
// moves, or [] when the game has left the book (or did not start from the
// usual position).
export function bookMoves(game) {
  if (game.startFen !== INITIAL_FEN) return [];
  let node = BOOK;
  for (const m of game.moves) {
    const found = node && node.find(([uci]) => uci === m.uci);
    node = found && found[2];
    if (!node) return [];
  }
  return node.map(([uci, weight]) => [uci, weight]);
}

// One of moves, each as likely as its weight says: rnd() in [0, 1).
export function pickWeighted(moves, rnd = Math.random) {
  const total = moves.reduce((s, [, w]) => s + w, 0);
  let r = rnd() * total;
  for (const [uci, w] of moves) {
    r -= w;
    if (r < 0) return uci;
  }
  return moves.length ? moves[moves.length - 1][0] : undefined;
}

// The level's move from the book in the game now, or undefined: past its
// move number bookMoves, or out of the book.
export function bookMove(game, level, rnd = Math.random) {
  if (!level || game.position().fullmoves > level.bookMoves) return undefined;
  const moves = bookMoves(game);
  return moves.length ? pickWeighted(moves, rnd) : undefined;
}

// A repeatable rnd() from a 32-bit seed (mulberry32).
export function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
