// SPDX-License-Identifier: GPL-3.0-or-later
// The name of the opening of a game: its ECO code and name, lichess's, as
// lichess finds them: from the position looked at back towards the start,
// the first position that has a name.
import { makeFen } from 'chessops/fen';
import TABLE from './openings-data.js';
import { hashText, openingMap } from './openings-table.js';

let names = null;

// The position's EPD: its FEN without the move counters.
export const epdOf = (pos) => makeFen(pos.toSetup()).split(' ').slice(0, 4).join(' ');

// { eco, name } of the position itself, or undefined.
export function namedPosition(pos) {
  if (!names) names = openingMap(TABLE);
  return names.get(hashText(epdOf(pos)));
}

// { eco, name } of the opening played up to ply (the last position by
// default) in a list of positions, or null: the position a game was set up
// from counts too.
export function openingOf(positions, ply = positions.length - 1) {
  for (let i = Math.min(ply, positions.length - 1); i >= 0; i--) {
    const found = namedPosition(positions[i]);
    if (found) return found;
  }
  return null;
}

// "C60 Ruy Lopez", for the page.
export const openingText = (o) => (o ? `${o.eco} ${o.name}` : '');
