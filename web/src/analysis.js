// SPDX-License-Identifier: GPL-3.0-or-later
// An analysis: a position from the game or a FEN, searched without end
// (go infinite) until Stop; moves on the board for either side, and the
// search follows them. The game waits meanwhile, its clock standing still.
import { pauseClock, startTurn } from './clock.js';
import { Game, fenOf, positionFromFen } from './game.js';
import { closePromotion } from './board.js';
import { search } from './engine.js';
import { newGame } from './play.js';
import {
  $, addMode, addView, changed, current, next, render, state, viewPly,
} from './state.js';
import { save } from './storage.js';

export function createAnalysis() {
  $('analyse-game').addEventListener('click', () => {
    openAnalysis(fenOf(current().position(viewPly())));
  });
  $('fen-analyse').addEventListener('click', () => {
    const parsed = positionFromFen($('fen-input').value);
    if (parsed.error) {
      $('fen-error').textContent = `${parsed.error} The game on the board is kept.`;
      $('fen-error').hidden = false;
      return;
    }
    $('fen-error').hidden = true;
    openAnalysis(fenOf(parsed.pos));
    // On a phone the board is above, out of sight.
    if ($('board-box').getBoundingClientRect().top < 0) $('board-side').scrollIntoView({ block: 'start' });
  });
  $('fen-input').addEventListener('keydown', (e) => {
    if (e.key === 'Enter') $('fen-analyse').click();
  });
  $('analysis-go').addEventListener('click', () => {
    state.analysis.running = true;
    render();
    analyse();
  });
  $('analysis-stop').addEventListener('click', () => {
    state.analysis.running = false;
    if (state.uci) state.uci.stop();
    render();
  });
  $('analysis-close').addEventListener('click', closeAnalysis);
  $('analysis-play').addEventListener('click', () => {
    const pos = state.analysis.game.position(viewPly());
    const fen = fenOf(pos);
    closeAnalysis();
    newGame(pos.turn, fen);
  });
  addMode('analysis', {
    next: () => {
      if (state.uci && state.analysis.running) analyse();
    },
    mover: () => state.analysis.game.turn,
    move,
    takeback,
    canTakeBack: () => Boolean(state.analysis.game.ply),
    status: () => (state.analysis.running
      ? 'Analysing: move the pieces for either side.'
      : 'Analysis stopped: move the pieces for either side.'),
  });
  addView('analysis', renderAnalysis);
}

async function analyse() {
  const a = state.analysis;
  const game = a.game;
  if (game.outcome()) {
    state.think = null;
    a.running = false;
    render();
    return;
  }
  a.searching = true;
  render();
  const gen = state.generation;
  const result = await search(game, 'infinite');
  if (gen === state.generation && state.analysis === a) {
    a.searching = false;
    a.running = false;
    render();
  }
  return result;
}

function move(uci) {
  changed();
  state.analysis.game.play(uci);
  state.view = null;
  save();
  render();
  next();
}

function takeback() {
  const game = state.analysis.game;
  if (!game.ply) return;
  changed();
  game.undo();
  state.view = null;
  closePromotion();
  save();
  render();
  next();
}

export function openAnalysis(fen) {
  changed();
  if (state.uci) state.uci.cancel();
  // The game's clock stands still while it is away.
  if (state.mode === 'play') pauseClock();
  state.mode = 'analysis';
  state.analysis = { game: new Game(fen), running: true };
  state.view = null;
  state.think = null;
  closePromotion();
  save();
  render();
  next();
}

export function closeAnalysis() {
  changed();
  if (state.uci) state.uci.cancel();
  state.mode = 'play';
  state.analysis = null;
  state.view = null;
  state.think = null;
  startTurn();
  save();
  render();
  next();
}

function renderAnalysis() {
  const on = state.mode === 'analysis';
  $('analysis-panel').hidden = !on;
  if (!on) return;
  $('analysis-go').disabled = !state.uci || state.analysis.running;
  $('analysis-stop').disabled = !state.uci || !state.analysis.running;
}
