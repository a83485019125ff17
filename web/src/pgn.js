// SPDX-License-Identifier: GPL-3.0-or-later
// The PGN panel: the game (or the analysis) as PGN, copied or downloaded.
import { timeControlTag } from './levels.js';
import { $, addView, state } from './state.js';

export function createPgn() {
  $('pgn-copy').addEventListener('click', copyPgn);
  $('pgn-download').addEventListener('click', downloadPgn);
  $('pgn-box').addEventListener('toggle', renderPgn);
  addView('pgn', renderPgn);
}

// The PGN below, while it is open.
function renderPgn() {
  if ($('pgn-box').open) $('pgn-text').value = pgnText();
}

// Others that add to the PGN exported (a review): fn(text) -> text.
const filters = [];

export function addPgnFilter(fn) {
  filters.push(fn);
}

export function pgnText() {
  return filters.reduce((text, fn) => fn(text), baseText());
}

function baseText() {
  const engine = (state.uci && state.uci.name) || 'Pelimora';
  const d = new Date();
  const date = `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
  const headers = { Date: date };
  // A review exports the game it reviews: the analysis's or the game played.
  const from = state.mode === 'review' ? state.review.from : state.mode;
  if (from === 'analysis') {
    // An opened game keeps its own tags; the side lines go with it.
    const tree = state.analysis.tree;
    if (!tree.headers.has('Event')) headers.Event = 'Analysis';
    if (tree.headers.has('Date')) delete headers.Date;
    return tree.pgn(headers);
  }
  headers.White = state.human === 'white' ? 'You' : engine;
  headers.Black = state.human === 'black' ? 'You' : engine;
  if (state.clock && state.gameClock) headers.TimeControl = timeControlTag(state.gameClock);
  return state.game.pgn(headers);
}

async function copyPgn() {
  const text = pgnText();
  try {
    await navigator.clipboard.writeText(text);
    flash($('pgn-copy'), 'Copied');
  } catch {
    const area = $('pgn-text');
    area.value = text;
    area.closest('details').open = true;
    area.select();
    const ok = document.execCommand && document.execCommand('copy');
    flash($('pgn-copy'), ok ? 'Copied' : 'Select and copy below');
  }
}

function flash(button, text) {
  const was = button.dataset.text || button.textContent;
  button.dataset.text = was;
  button.textContent = text;
  setTimeout(() => {
    button.textContent = was;
  }, 1500);
}

function downloadPgn() {
  const blob = new Blob([pgnText()], { type: 'application/x-chess-pgn' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  const d = new Date();
  a.download = `pelimora-${d.toISOString().slice(0, 10)}.pgn`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}
