// SPDX-License-Identifier: GPL-3.0-or-later
// The board: chessground showing the position looked at, the moves the
// player may make on it, and the chooser of a promotion's piece. A move
// made on it goes, as UCI, to the mode's move().
import { Chessground } from '@lichess-org/chessground';
import { chessgroundDests } from 'chessops/compat';
import { makeSquare, parseSquare } from 'chessops/util';
import { fenOf, legalMove } from './game.js';
import { $, addView, current, mode, other, render, state, viewPly } from './state.js';
import { save } from './storage.js';

let cg = null;

export function createBoard() {
  cg = Chessground($('board'), {
    orientation: state.orientation,
    coordinates: state.coordinates,
    ranksPosition: 'left',
    movable: { free: false, showDests: true, events: { after: onBoardMove } },
    premovable: { enabled: false, showDests: true },
    draggable: { showGhost: true },
    highlight: { lastMove: true, check: true },
    animation: { enabled: true, duration: 150 },
  });
  for (const b of $('promotion').querySelectorAll('button')) {
    b.addEventListener('click', () => promote(b.dataset.role));
  }
  $('promotion').addEventListener('click', (e) => {
    if (e.target === $('promotion')) promote(null);
  });
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && state.pending) promote(null);
  });
  // chessground measures the board on a resize or a scroll only: whatever
  // else has moved it (a clock shown above it, a notice), a press on it
  // measures it afresh, so that it lands on the square aimed at.
  for (const type of ['mousedown', 'touchstart']) {
    $('board').addEventListener(type, () => cg.state.dom.bounds.clear(), { capture: true, passive: true });
  }
  $('flip').addEventListener('click', () => {
    state.orientation = other(state.orientation);
    save();
    render();
  });
  $('coordinates').checked = state.coordinates;
  $('coordinates').addEventListener('change', () => {
    state.coordinates = $('coordinates').checked;
    cg.set({ coordinates: state.coordinates });
    cg.redrawAll();
    save();
  });
  addView('board', renderBoard);
}

// A promotion waiting for its piece is dropped.
export function closePromotion() {
  state.pending = null;
  $('promotion').hidden = true;
}

// The premove set while the engine thinks is played now, if it is legal.
export function playPremove() {
  if (cg) cg.playPremove();
}

export function cancelPremove() {
  if (cg) cg.cancelPremove();
}

function onBoardMove(orig, dest, meta = {}) {
  const pos = current().position(viewPly());
  const piece = pos.board.get(parseSquare(orig));
  const last = pos.turn === 'white' ? '8' : '1';
  // A pawn premoved to the last rank becomes a queen, as on lichess.
  if (piece && piece.role === 'pawn' && dest[1] === last && meta.premove) {
    boardMove(`${orig}${dest}q`);
    return;
  }
  if (piece && piece.role === 'pawn' && dest[1] === last) {
    state.pending = { from: orig, to: dest };
    for (const el of $('promotion').querySelectorAll('piece')) {
      el.classList.toggle('white', pos.turn === 'white');
      el.classList.toggle('black', pos.turn === 'black');
    }
    $('promotion').hidden = false;
    return;
  }
  boardMove(uciFrom(pos, orig, dest));
}

// chessground may take a king onto its rook to castle; UCI wants e1g1.
function uciFrom(pos, orig, dest) {
  const from = parseSquare(orig);
  const to = parseSquare(dest);
  const piece = pos.board.get(from);
  const target = pos.board.get(to);
  if (piece && piece.role === 'king' && target && target.role === 'rook' && target.color === piece.color) {
    return orig + makeSquare(from + (to > from ? 2 : -2));
  }
  return orig + dest;
}

function promote(role) {
  const p = state.pending;
  closePromotion();
  if (!p) return;
  if (!role) {
    renderBoard();
    return;
  }
  boardMove(p.from + p.to + { queen: 'q', rook: 'r', bishop: 'b', knight: 'n' }[role]);
}

function boardMove(uci) {
  if (!legalMove(current().position(viewPly()), uci)) {
    renderBoard();
    return;
  }
  mode().move(uci);
}

function renderBoard() {
  const game = current();
  const ply = viewPly();
  const pos = game.position(ply);
  // Moves are made in the position now only (in any position when the mode
  // says anyPly), for the side the mode says.
  const color = ply === game.ply || mode().anyPly ? mode().mover() : undefined;
  // While the engine thinks, the player's side may premove (play mode).
  const premover = !color && ply === game.ply && mode().premover ? mode().premover() : undefined;
  if (!color && !premover) cg.cancelPremove();
  cg.set({
    fen: fenOf(pos),
    turnColor: pos.turn,
    check: pos.isCheck() ? pos.turn : false,
    lastMove: game.lastMove(ply),
    orientation: state.orientation,
    viewOnly: false,
    movable: {
      color: color || premover,
      dests: color ? chessgroundDests(pos) : new Map(),
    },
    premovable: { enabled: Boolean(premover) },
  });
  $('board').dataset.ply = String(ply);
  const side = pos.turn === 'white' ? 'White' : 'Black';
  const move = ply ? `; the last move ${game.moves[ply - 1].san}` : '';
  $('board').setAttribute('aria-label', `The board: ${side} to move${move}`);
  drawArrows();
}

// The mode's arrows (the engine's best moves) drawn on the board.
export function drawArrows() {
  const shapes = mode().arrows ? mode().arrows() : [];
  cg.setAutoShapes(shapes);
  $('board').dataset.arrows = shapes.map((s) => s.orig + (s.dest || '')).join(' ');
}
