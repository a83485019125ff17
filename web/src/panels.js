// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the board: the status line, the clocks, the engine's
// think, and the buttons every mode shares.
import { clockText, remaining, runningSide } from './clock.js';
import { outcomeText, scoreText } from './game.js';
import { $, addView, current, mode, other, state } from './state.js';

export function createPanels() {
  $('takeback').addEventListener('click', () => mode().takeback());
  addView('status', renderStatus);
  addView('clocks', renderClocks);
  addView('think', renderThinking);
  addView('buttons', renderButtons);
}

function renderStatus() {
  const game = current();
  const el = $('status');
  let text;
  // A mode that shows any position of its own says how the game stands there.
  const outcome = mode().outcome ? mode().outcome() : game.outcome();
  if (state.view !== null && !mode().outcome) text = `Looking at move ${Math.ceil(state.view / 2)}: press End or » to go back to the position now.`;
  else if (outcome) text = outcomeText(outcome);
  else if (state.engineFailed) text = 'The engine cannot run: see the notice above.';
  else if (!state.uci) text = 'Starting the engine…';
  else text = mode().status();
  el.textContent = text;
  el.dataset.outcome = outcome ? outcome.reason : '';
  el.classList.toggle('over', Boolean(outcome));
}

function renderButtons() {
  document.body.dataset.mode = state.mode;
  $('takeback').disabled = !mode().canTakeBack();
}

// The engine writes its figures at the end of an iteration; between two,
// the depth it is searching and the time of the think go on.
function renderThinking() {
  const t = state.think || {};
  const searching = t.started !== undefined;
  $('think-depth').textContent = t.depth !== undefined ? String(t.depth) : '–';
  $('think-next').textContent = searching && t.depth !== undefined ? `, searching ${t.depth + 1}` : '';
  $('think-score').textContent = t.score ? scoreText(t.score) : '–';
  // The speed once the engine has given one (a search cut short at a low
  // level may end before it has: no "0 nps"), the time while it thinks.
  $('think-nps').textContent = t.nps > 0 ? npsText(t.nps) : '–';
  $('think-nps').parentElement.hidden = !(t.nps > 0);
  $('think-time').textContent = searching ? `${((performance.now() - t.started) / 1000).toFixed(1)} s` : '–';
  $('think-time').parentElement.hidden = !searching;
  $('think-pv').textContent = t.pv || '';
}

function npsText(nps) {
  if (nps >= 1e6) return `${(nps / 1e6).toFixed(2)} Mnps`;
  if (nps >= 1e3) return `${Math.round(nps / 1e3)} knps`;
  return `${nps} nps`;
}

function renderClocks() {
  const top = $('clock-top');
  const bottom = $('clock-bottom');
  const show = Boolean(state.clock) && state.mode === 'play';
  top.hidden = bottom.hidden = !show;
  document.body.classList.toggle('clocks', show);
  if (!show) return;
  const down = state.orientation;
  const up = other(down);
  const running = runningSide();
  for (const [el, color] of [[top, up], [bottom, down]]) {
    el.textContent = `${color === state.human ? 'You' : 'Pelimora'} ${clockText(remaining(color))}`;
    el.classList.toggle('running', running === color);
    el.dataset.color = color;
  }
}
