// SPDX-License-Identifier: GPL-3.0-or-later
// Moves typed on the board: once the board has the focus (a click on it, or
// Tab), what is typed shows under it, and Enter plays it (SAN such as Nf3,
// exd5, O-O, e8=Q, or UCI such as g1f3; keymove.js reads it), or says why
// it cannot be played; Escape clears it. Up and Down on the board or the
// move list go to the start and the end of the moves, as the move list's
// Home and End do.
import { readMove } from './keymove.js';
import { goTo } from './movelist.js';
import { $, current, mode, state, viewPly } from './state.js';

let typed = '';

function show(text, error = false) {
  const el = $('keymove');
  el.textContent = text;
  el.classList.toggle('error', error);
}

function showTyped() {
  show(typed ? `Move: ${typed}` : '');
}

function submit() {
  const text = typed;
  typed = '';
  if (!text) return;
  const game = current();
  const ply = viewPly();
  const pos = game.position(ply);
  const m = mode();
  if (ply !== game.ply && !m.anyPly) {
    show(`${text}: go to the position now (End) to make a move.`, true);
    return;
  }
  if (m.mover() !== pos.turn) {
    show(`${text}: it is not your move.`, true);
    return;
  }
  const read = readMove(pos, text);
  if (read.error) {
    show(read.error, true);
    return;
  }
  show(`Played ${read.san}.`);
  m.move(read.uci);
}

export function createKeyboard() {
  const box = $('board-box');
  // chessground keeps a press on the board from moving the focus: it is
  // given here.
  box.addEventListener('pointerdown', () => $('board').focus({ preventScroll: true }));
  box.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey || state.pending) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      submit();
    } else if (e.key === 'Escape') {
      typed = '';
      showTyped();
    } else if (e.key === 'Backspace') {
      e.preventDefault();
      typed = typed.slice(0, -1);
      showTyped();
    } else if (e.key.length === 1 && /[a-hA-HNBRQKnrqkxX0-9oO=+#:\-]/.test(e.key)) {
      e.preventDefault();
      if (typed.length < 12) typed += e.key;
      showTyped();
    }
  });
  document.addEventListener('keydown', (e) => {
    const t = e.target;
    if (!(t === document.body || (t.closest && t.closest('#board-box, #moves')))) return;
    if (e.key === 'ArrowUp') {
      e.preventDefault();
      goTo(0);
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      goTo(current().ply);
    }
  });
  box.addEventListener('focusout', () => {
    typed = '';
    showTyped();
  });
}
