// SPDX-License-Identifier: GPL-3.0-or-later
// The player's own ends of a game against the engine: Abort until both sides
// have moved, Resign (a second click within RESIGN_CONFIRM_MS confirms it),
// and Offer a draw, on the player's move and once a move, which the engine
// answers by the rule of ending.js: it accepts when the score it gave with
// its last move is at most level from its own side.
import { closePromotion } from './board.js';
import { pauseClock } from './clock.js';
import {
  aborted, agreedDraw, canAbort, canResign, drawAnswer, resignation,
} from './ending.js';
import { $, addView, changed, other, render, state } from './state.js';
import { save } from './storage.js';

const RESIGN_CONFIRM_MS = 3000;

// The last draw offered: { game, ply, accept }; a new one waits for the
// next move.
let offer = null;
// performance.now() of a first click on Resign, 0 when none waits.
let resignAsked = 0;

export function createGameEnd() {
  $('abort').addEventListener('click', () => {
    if (playing() && canAbort(state.game)) end(aborted());
  });
  $('resign').addEventListener('click', () => {
    if (!playing() || !canResign(state.game)) return;
    if (!resignAsking()) {
      resignAsked = performance.now();
      render('game-end');
      setTimeout(() => render('game-end'), RESIGN_CONFIRM_MS + 50);
      return;
    }
    resignAsked = 0;
    end(resignation(state.human));
  });
  $('offer-draw').addEventListener('click', () => {
    if (!canOffer()) return;
    const answer = drawAnswer(state.game, other(state.human));
    offer = { game: state.game, ply: state.game.ply, accept: answer.accept };
    if (answer.accept) end(agreedDraw());
    else render('game-end');
  });
  addView('game-end', renderGameEnd);
}

const playing = () => state.mode === 'play' && Boolean(state.uci) && !state.game.outcome();

const resignAsking = () => resignAsked > 0 && performance.now() - resignAsked < RESIGN_CONFIRM_MS;

const offeredNow = () => Boolean(offer && offer.game === state.game && offer.ply === state.game.ply);

function canOffer() {
  return playing() && state.game.turn === state.human && !offeredNow();
}

// The game ends now as the player chose: a search is dropped, the clocks
// stop where they are.
function end(outcome) {
  changed();
  if (state.uci) state.uci.cancel();
  pauseClock();
  state.game.forfeit = outcome;
  state.view = null;
  closePromotion();
  save();
  render();
}

function renderGameEnd() {
  const game = state.game;
  // Once the game is over they have nothing to do (and the thinking box is
  // back in their room).
  $('game-end-buttons').hidden = state.mode !== 'play' || Boolean(game.outcome());
  $('abort').disabled = !(playing() && canAbort(game));
  $('resign').disabled = !(playing() && canResign(game));
  if (!playing()) resignAsked = 0;
  $('resign').textContent = resignAsking() ? 'Resign? Click again' : 'Resign';
  $('offer-draw').disabled = !canOffer();
  const declined = offeredNow() && !offer.accept && !game.outcome();
  $('draw-answer').hidden = !declined;
  $('draw-answer').textContent = declined ? 'Pelimora declines the draw.' : '';
}
