// SPDX-License-Identifier: GPL-3.0-or-later
// A game against the engine: the new-game choice (level, time, colour),
// the player's moves and the engine's (from the book of openings first,
// then its search, shown after a person's pause), the clock, premoves,
// takeback, "move now", a flag that falls, the opening's name.
import {
  clockAfterMove, clockWords, fallen, freshClock, runningSide, startTurn,
} from './clock.js';
import { Game, INITIAL_FEN, legalMove } from './game.js';
import { cancelPremove, closePromotion, playPremove } from './board.js';
import { bookMove } from './book.js';
import { endedByChoice } from './ending.js';
import { clearNotice, search, showNotice } from './engine.js';
import {
  boolean, number, object, oneOf, refuse,
} from './checks.js';
import {
  CUSTOM_INCREMENT, CUSTOM_MINUTES, DEFAULT_CUSTOM, DEFAULT_TIME, RATED_LEVELS,
  TIME_CONTROLS, customClock, goWords, levelLabel, levelOptions, timeControl,
} from './levels.js';
import { openingOf, openingText } from './openings.js';
import { paceMs, situation } from './pacing.js';
import { createSoundSwitch, moveSound } from './sound.js';
import {
  $, addMode, addView, changed, current, level, next, render, state, viewPly,
} from './state.js';
import { addStoredPart, save } from './storage.js';

// The choice kept across a reload: the time control (the level is kept
// with the game), the custom clock's minutes and increment, the clock the
// game began with, and the sounds' switch.
state.time = DEFAULT_TIME;
state.custom = { ...DEFAULT_CUSTOM };
state.gameClock = null; // [minutes, increment] of the game's clock
state.sounds = true;

// A clock's [minutes, increment] as the choice takes them, checked.
function readClock(v, what) {
  if (!Array.isArray(v) || v.length !== 2) refuse(`${what} is not a clock's minutes and increment`);
  return [number(v[0], CUSTOM_MINUTES.min, CUSTOM_MINUTES.max, `${what}'s minutes`),
    number(v[1], CUSTOM_INCREMENT.min, CUSTOM_INCREMENT.max, `${what}'s increment`)];
}
addStoredPart('choice', {
  label: 'the time control chosen',
  save: () => ({ time: state.time, custom: state.custom, gameClock: state.gameClock }),
  read: (v) => {
    object(v, 'it');
    const custom = object(v.custom, 'its own clock');
    const [minutes, increment] = readClock([custom.minutes, custom.increment], 'its own clock');
    return {
      time: oneOf(v.time, TIME_CONTROLS.map((t) => t.id), 'its time control'),
      custom: { minutes, increment },
      gameClock: v.gameClock === null || v.gameClock === undefined ? null : readClock(v.gameClock, 'the game\'s clock'),
    };
  },
  restore: ({ time, custom, gameClock }) => {
    state.time = time;
    state.custom = custom;
    state.gameClock = gameClock;
  },
  reset: () => {
    state.time = DEFAULT_TIME;
    state.custom = { ...DEFAULT_CUSTOM };
    state.gameClock = null;
  },
});
addStoredPart('sounds', {
  label: 'the sounds switch',
  save: () => state.sounds,
  read: (v) => boolean(v, 'it'),
  restore: (on) => {
    state.sounds = on;
  },
  reset: () => {
    state.sounds = true;
  },
});

// The time control chosen now.
export const chosenTime = () => timeControl(state.time, state.custom);

export function createPlay() {
  for (const l of RATED_LEVELS) $('level').append(new Option(levelLabel(l), l.id));
  for (const t of TIME_CONTROLS) $('time').append(new Option(t.name, t.id));
  $('level').value = state.level;
  $('time').value = state.time;
  $('custom-minutes').min = CUSTOM_MINUTES.min;
  $('custom-minutes').max = CUSTOM_MINUTES.max;
  $('custom-increment').min = CUSTOM_INCREMENT.min;
  $('custom-increment').max = CUSTOM_INCREMENT.max;
  $('custom-minutes').value = state.custom.minutes;
  $('custom-increment').value = state.custom.increment;
  // A new level counts from the next move.
  $('level').addEventListener('change', () => {
    state.level = $('level').value;
    state.gameLevel = state.level;
    save();
    render();
  });
  // A new time control counts from the next move too: a clock starts
  // afresh for both.
  $('time').addEventListener('change', () => {
    state.time = $('time').value;
    setClock();
  });
  for (const id of ['custom-minutes', 'custom-increment']) {
    $(id).addEventListener('change', () => {
      const c = customClock($('custom-minutes').value, $('custom-increment').value);
      if (c) state.custom = c;
      $('custom-minutes').value = state.custom.minutes;
      $('custom-increment').value = state.custom.increment;
      if (state.time === 'custom') setClock();
    });
  }
  for (const b of document.querySelectorAll('.new-game')) {
    b.addEventListener('click', () => newGame(b.dataset.color));
  }
  $('move-now').addEventListener('click', moveNow);
  createSoundSwitch(save);
  addMode('play', {
    next: playNext,
    mover: () => {
      const game = state.game;
      return state.uci && !game.outcome() && game.turn === state.human ? state.human : undefined;
    },
    // The player's side while the engine thinks: a premove.
    premover: () => {
      const game = state.game;
      return state.uci && !game.outcome() && game.turn !== state.human ? state.human : undefined;
    },
    move: (uci) => moveMade(uci, {}),
    takeback,
    // A resignation, an abort or a draw agreed is not taken back.
    canTakeBack: () => playerPlies() > 0 && !endedByChoice(state.game),
    status,
  });
  addView('play', renderPlay);
  addView('opening', renderOpening);
  setInterval(tick, 100);
}

function setClock() {
  const t = chosenTime();
  state.clock = t.clock ? freshClock(t.clock) : null;
  state.gameClock = t.clock || null;
  startTurn();
  save();
  render();
}

function playNext() {
  const game = state.game;
  if (!state.uci || game.outcome() || game.turn === state.human) return;
  engineMove();
}

// The pause before a rated level's reply shows, while it lasts:
// { end() } ends it at once ("move now").
let pause = null;

function moveNow() {
  if (pause) pause.end();
  else if (state.uci) state.uci.stop();
}

function waitUntil(time) {
  return new Promise((resolve) => {
    const ms = time - performance.now();
    if (ms <= 0) {
      resolve();
      return;
    }
    const mine = {
      end: () => {
        clearTimeout(mine.timer);
        if (pause === mine) pause = null;
        resolve();
      },
    };
    mine.timer = setTimeout(mine.end, ms);
    pause = mine;
  });
}

async function engineMove() {
  const game = state.game;
  const gen = state.generation;
  const l = level();
  const time = chosenTime();
  const started = state.turnStarted;
  const side = game.turn;
  // The clock as the turn began, for the pause.
  const clock = state.clock ? { remaining: state.clock[side], inc: state.clock.inc } : null;
  let uci = bookMove(game, l);
  const fromBook = Boolean(uci);
  let extra = {};
  if (fromBook) {
    state.think = null;
    render('think');
  } else {
    const words = state.clock ? clockWords() : goWords(l, time) || 'movetime 1000';
    const result = await search(game, words, { strength: levelOptions(l) });
    if (result.cancelled || result.stale || state.game !== game) return;
    if (result.refusal) {
      showNotice(`The engine did not take the game's position: "${result.refusal}". Start a new game.`);
      return;
    }
    if (!legalMove(game.position(), result.bestmove || '')) {
      showNotice(`The engine answered "bestmove ${result.bestmove}", which is not a legal move here.`);
      return;
    }
    uci = result.bestmove;
    const last = result.last;
    if (last && last.score) extra = { score: last.score, depth: last.depth };
  }
  const kind = situation(game.position(), uci, { prev: game.moves[game.ply - 1], fromBook, ply: game.ply });
  const ms = paceMs({ level: l, time, clock, kind });
  document.body.dataset.pace = `${kind} ${ms}`;
  await waitUntil(started + ms);
  if (gen !== state.generation || state.game !== game || game.outcome()) return;
  moveMade(uci, extra);
  playPremove();
}

// A move of the game, by either side: the clocks, the record, the sound,
// what next.
function moveMade(move, extra) {
  const game = state.game;
  clockAfterMove(game.turn);
  const san = game.play(move, extra);
  state.view = null;
  moveSound(san);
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
    cancelPremove();
    save();
    render();
    return;
  }
  render('clocks', 'think');
}

export function newGame(color, fen = INITIAL_FEN) {
  changed();
  if (state.uci) state.uci.newGame();
  if (pause) pause.end();
  state.mode = 'play';
  state.analysis = null;
  state.human = color === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : color;
  state.orientation = state.human;
  state.game = new Game(fen);
  const t = chosenTime();
  state.clock = t.clock ? freshClock(t.clock) : null;
  state.gameClock = t.clock || null;
  state.gameLevel = state.level;
  state.view = null;
  state.think = null;
  closePromotion();
  cancelPremove();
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
  if (pause) pause.end();
  do game.undo();
  while (game.turn !== state.human);
  startTurn();
  state.view = null;
  state.think = null;
  closePromotion();
  cancelPremove();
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
  $('custom-time').hidden = state.time !== 'custom';
}

// The opening of the position looked at, in any mode.
function renderOpening() {
  const game = current();
  const o = openingOf(game.positions, viewPly());
  $('opening').textContent = openingText(o);
  $('opening').hidden = !o;
}
