// SPDX-License-Identifier: GPL-3.0-or-later
// The material difference beside each side of the board, as lichess shows
// it: the pieces one side has more of than the other, and its lead in
// points (a pawn 1, a knight or a bishop 3, a rook 5, a queen 9).
import { $, addView, current, other, state, viewPly } from './state.js';

const ROLES = ['queen', 'rook', 'bishop', 'knight', 'pawn'];
const VALUE = { queen: 9, rook: 5, bishop: 3, knight: 3, pawn: 1 };
const SYMBOL = { queen: '♛', rook: '♜', bishop: '♝', knight: '♞', pawn: '♟' };

// { white: { roles: ['knight', 'pawn', 'pawn'], lead: 5 }, black: {...} }:
// what each side has more of, and its lead (0 unless ahead).
export function materialDiff(pos) {
  const out = { white: { roles: [], lead: 0 }, black: { roles: [], lead: 0 } };
  let points = 0; // white's minus black's
  for (const role of ROLES) {
    const d = pos.board.pieces('white', role).size() - pos.board.pieces('black', role).size();
    const side = d > 0 ? 'white' : 'black';
    for (let i = 0; i < Math.abs(d); i++) out[side].roles.push(role);
    points += d * VALUE[role];
  }
  if (points > 0) out.white.lead = points;
  if (points < 0) out.black.lead = -points;
  return out;
}

// "♞♟♟ +5", or '' for a side that has no more of anything.
export function materialText({ roles, lead }) {
  const pieces = roles.map((r) => SYMBOL[r]).join('');
  return [pieces, lead ? `+${lead}` : ''].filter(Boolean).join(' ');
}

export function createMaterial() {
  addView('material', renderMaterial);
}

function renderMaterial() {
  const diff = materialDiff(current().position(viewPly()));
  const down = state.orientation;
  for (const [id, color] of [['material-top', other(down)], ['material-bottom', down]]) {
    const el = $(id);
    const text = materialText(diff[color]);
    el.textContent = text;
    el.dataset.color = color;
    el.title = text ? `${color === 'white' ? 'White' : 'Black'} has more: ${text}` : '';
  }
}
