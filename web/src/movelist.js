// SPDX-License-Identifier: GPL-3.0-or-later
// The game's moves: the move list in SAN, the buttons and keys that go
// through it, and the graph of the engine's score over the game.
import { scoreScale, scoreShort } from './game.js';
import { html } from './html.js';
import { $, addView, current, mode, render, state, viewPly } from './state.js';
import { thinkingShown } from './thinking.js';

// Shows the position after ply (the position now is shown live).
export function goTo(ply) {
  const game = current();
  const p = Math.max(0, Math.min(game.ply, ply));
  state.view = p === game.ply ? null : p;
  render();
}

export function createMoveList() {
  $('moves').addEventListener('click', (e) => {
    const m = e.target.closest('[data-ply]');
    if (m) goTo(Number(m.dataset.ply));
  });
  $('nav-first').addEventListener('click', () => goTo(0));
  $('nav-back').addEventListener('click', () => goTo(viewPly() - 1));
  $('nav-forward').addEventListener('click', () => goTo(viewPly() + 1));
  $('nav-last').addEventListener('click', () => goTo(current().ply));
  // The arrow keys anywhere but in a field; Home and End too, but for a
  // button or a link, which keep them.
  const KEYS = {
    ArrowLeft: () => viewPly() - 1,
    ArrowRight: () => viewPly() + 1,
    Home: () => 0,
    End: () => current().ply,
  };
  document.addEventListener('keydown', (e) => {
    if (!(e.key in KEYS) || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.target.closest('input, textarea, select, [contenteditable]')) return;
    e.preventDefault();
    goTo(KEYS[e.key]());
  });
  $('graph').addEventListener('click', (e) => {
    const r = $('graph').getBoundingClientRect();
    const plies = current().ply;
    if (!plies) return;
    goTo(Math.round(((e.clientX - r.left) / r.width) * Math.max(plies, 1)));
  });
  addView('moves', renderMoves);
  addView('graph', renderGraph);
}

function renderMoves() {
  const game = current();
  const box = $('moves');
  // A mode with moves of its own to show (an analysis's tree) draws them.
  if (mode().renderMoves) {
    mode().renderMoves(box);
    return;
  }
  drawMoves(box, game, (m, i, looked) => {
    const title = m.score && thinkingShown() ? html` title="${scoreShort(m.score)} at depth ${m.depth}"` : '';
    return html`<span class="${looked ? 'move current' : 'move'}" data-ply="${i + 1}"${title}>${m.san}</span>`;
  });
}

// The moves of game into box: their numbers, each move as moveHtml(move,
// index, looked) gives it (an Html of html.js; looked: the move looked at),
// and the result.
// The move looked at is kept in view by scrolling the list alone, never
// the page; the position now shows the end of the list, the result too.
export function drawMoves(box, game, moveHtml) {
  const ply = viewPly();
  const parts = [];
  game.moves.forEach((m, i) => {
    const pos = game.position(i);
    if (pos.turn === 'white' || i === 0) {
      parts.push(html`<span class="num">${pos.fullmoves}.${pos.turn === 'black' ? '..' : ''}</span>`);
    }
    parts.push(moveHtml(m, i, i + 1 === ply));
  });
  const outcome = game.outcome();
  if (outcome) parts.push(html`<span class="result">${outcome.result}</span>`);
  box.innerHTML = html`${parts}`;
  const cur = box.querySelector('.current');
  if (state.view === null || !cur) box.scrollTop = box.scrollHeight;
  else if (cur.offsetTop < box.scrollTop) box.scrollTop = cur.offsetTop;
  else if (cur.offsetTop + cur.offsetHeight > box.scrollTop + box.clientHeight) {
    box.scrollTop = cur.offsetTop + cur.offsetHeight - box.clientHeight;
  }
}

// A move's score on the graph: the engine's, else an opened PGN's [%eval].
const graphScore = (m) => m.score || (m.eval && m.eval.score);

function renderGraph() {
  const svg = $('graph');
  const game = current();
  // No graph until the engine has given a score, nor while its thinking is hidden.
  const none = !thinkingShown() || !game.moves.some(graphScore);
  svg.toggleAttribute('hidden', none);
  if (none) return;
  const W = 600;
  const H = 100;
  const n = Math.max(game.ply, 1);
  // The score after each ply: the engine's, carried over the player's moves.
  let y = 0;
  const points = [[0, H / 2]];
  game.moves.forEach((m, i) => {
    const score = graphScore(m);
    if (score) y = scoreScale(score);
    points.push([((i + 1) / n) * W, H / 2 - y * (H / 2 - 2)]);
  });
  const line = points.map(([x, v]) => `${x.toFixed(1)},${v.toFixed(1)}`).join(' ');
  // White's share below the line, black's above it, as the score bar of a board.
  const area = `0,${H} ${line} ${points[points.length - 1][0].toFixed(1)},${H}`;
  const cx = (viewPly() / n) * W;
  const mid = html`<line x1="0" y1="${H / 2}" x2="${W}" y2="${H / 2}" class="mid"/>`;
  svg.innerHTML = html`<rect x="0" y="0" width="${W}" height="${H}" class="bg"/>${
    game.ply ? html`<polygon points="${area}" class="area"/>${mid}<polyline points="${line}" class="line"/>` : mid
  }<line x1="${cx}" y1="0" x2="${cx}" y2="${H}" class="cursor"/>`;
}
