// SPDX-License-Identifier: GPL-3.0-or-later
// A game against the engine: the player's moves and the engine's, the
// level and the clock, a new game, takeback, "move now", a flag that falls.
import {
  clockAfterMove, clockWords, fallen, freshClock, runningSide, startTurn,
} from './clock.js';
import { Game, INITIAL_FEN, legalMove } from './game.js';
import { closePromotion } from './board.js';
import { endedByChoice } from './ending.js';
import { clearNotice, search, showNotice } from './engine.js';
import {
  CUSTOM_LEVELS, RATED_LEVELS, goWords, levelLabel, levelOptions,
} from './levels.js';
import {
  $, addMode, addView, changed, level, next, render, state,
} from './state.js';
import { save } from './storage.js';

export function createPlay() {
  // The rated levels first; the times, depths and clocks at full strength
  // under "Custom".
  for (const [label, levels] of [['By rating', RATED_LEVELS], ['Custom', CUSTOM_LEVELS]]) {
    const group = document.createElement('optgroup');
    group.label = label;
    for (const l of levels) group.append(new Option(levelLabel(l), l.id));
    $('level').append(group);
  }
  $('level').value = state.level;
  $('level').addEventListener('change', () => {
    state.level = $('level').value;
    // A new level counts from the next move; a clock starts afresh for both.
    const l = level();
    state.gameLevel = l.id;
    state.clock = l.clock ? freshClock(l) : null;
    startTurn();
    save();
    render();
  });
  for (const b of document.querySelectorAll('.new-game')) {
    b.addEventListener('click', () => newGame(b.dataset.color));
  }
  $('move-now').addEventListener('click', () => state.uci && state.uci.stop());
  addMode('play', {
    next: playNext,
    mover: () => {
      const game = state.game;
      return state.uci && !game.outcome() && game.turn === state.human ? state.human : undefined;
    },
    move: (uci) => moveMade(uci, {}),
    takeback,
    // A resignation, an abort or a draw agreed is not taken back.
    canTakeBack: () => playerPlies() > 0 && !endedByChoice(state.game),
    status,
  });
  addView('play', renderPlay);
  setInterval(tick, 100);
}

function playNext() {
  const game = state.game;
  if (!state.uci || game.outcome() || game.turn === state.human) return;
  engineMove();
}

async function engineMove() {
  const game = state.game;
  const words = state.clock ? clockWords() : goWords(level()) || 'movetime 1000';
  const result = await search(game, words, { strength: levelOptions(level()) });
  if (result.cancelled || result.stale || state.game !== game) return;
  if (result.refusal) {
    showNotice(`The engine did not take the game's position: "${result.refusal}". Start a new game.`);
    return;
  }
  if (!legalMove(game.position(), result.bestmove || '')) {
    showNotice(`The engine answered "bestmove ${result.bestmove}", which is not a legal move here.`);
    return;
  }
  const last = result.last;
  moveMade(result.bestmove, last && last.score ? { score: last.score, depth: last.depth } : {});
}

// A move of the game, by either side: the clocks, the record, what next.
function moveMade(move, extra) {
  const game = state.game;
  clockAfterMove(game.turn);
  game.play(move, extra);
  state.view = null;
  save();
  render();
  next();
}

// The status line: the engine's last move too, for a screen reader.
function status() {
  const game = state.game;
  if (game.turn !== state.human) return 'Pelimora is thinking…';
  const last = game.ply ? game.moves[game.ply - 1] : null;
  return last && game.position(game.ply - 1).turn !== state.human
    ? `Pelimora played ${last.san}. Your move.` : 'Your move.';
}

// The player's moves in the game, which Takeback can take back.
function playerPlies() {
  const game = state.game;
  return game.moves.filter((_, i) => game.position(i).turn === state.human).length;
}

let ticks = 0;

function tick() {
  // The time left is kept as it runs, for a reload.
  if (runningSide() && ++ticks % 10 === 0) save();
  const flagged = fallen();
  if (flagged) {
    state.clock[flagged] = 0;
    changed();
    state.uci.cancel();
    state.game.flag(flagged);
    save();
    render();
    return;
  }
  render('clocks', 'think');
}

export function newGame(color, fen = INITIAL_FEN) {
  changed();
  if (state.uci) state.uci.newGame();
  state.mode = 'play';
  state.analysis = null;
  state.human = color === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : color;
  state.orientation = state.human;
  state.game = new Game(fen);
  const l = level();
  state.clock = l.clock ? freshClock(l) : null;
  state.gameLevel = l.id;
  state.view = null;
  state.think = null;
  closePromotion();
  clearNotice();
  startTurn();
  save();
  render();
  next();
}

// Back to the last position where the player was to move, before a move of
// theirs; a search in progress is dropped.
function takeback() {
  const game = state.game;
  if (endedByChoice(game) || !playerPlies()) return;
  changed();
  if (state.uci) state.uci.cancel();
  do game.undo();
  while (game.turn !== state.human);
  startTurn();
  state.view = null;
  state.think = null;
  closePromotion();
  save();
  render();
  next();
}

function renderPlay() {
  const play = state.mode === 'play';
  $('play-panel').hidden = !play;
  const game = state.game;
  $('move-now').disabled = !(play && state.uci && !game.outcome() && game.turn !== state.human);
  $('move-now').hidden = !play;
}
