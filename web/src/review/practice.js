// SPDX-License-Identifier: GPL-3.0-or-later
// "Learn from your mistakes" on the page (mode 'practice'), and the games
// kept for it: each game played on the page, once over, in a list of the
// last 50 ("Your games", each can be reviewed again); each review, once
// done, keeps its marked moves as exercises. Practice shows the position
// before a marked move, the player finds a better one on the board, and the
// engine checks it: a move that loses less than an inaccuracy's mark from
// the score before the mistake is right. The solution and its line on
// request; the next exercise. From a review: that game's marked moves of the
// player's side (the opponent's too when asked); from "Your games": the
// exercises of every reviewed game, those missed before first. The session
// and every exercise's results are kept across a reload.
//
// state.practice = { exercises, index, from ('review', 'play'), results
//   shown now: game (a Game from the exercise's position, with the try on
//   it), answer ({ state: 'checking' | 'right' | 'wrong', uci, san, loss }),
//   solution (shown) }
// state.archive = [{ key, date, white, black, result, reason, human, startFen, moves }]
// state.mistakes = [{ key, label, human, exercises }]
// state.practiceResults = key -> { tries, solved, missed, lastMissed, last }
// state.gameClocks = { startFen, moves, ms }: the time each move of the
//   game played left its side, while it has a clock (the PGN's [%clk])
import { pauseClock, startTurn } from '../clock.js';
import { search } from '../engine.js';
import { Game, fenOf } from '../game.js';
import { drawMoves } from '../movelist.js';
import { $, addMode, addView, changed, next, render, state } from '../state.js';
import { addPgnFilter } from '../pgn.js';
import { clockPgn } from './pgn.js';
import { addStoredPart, save } from '../storage.js';
import {
  array, boolean, integer, isObject, number, object, oneOf, optional, refuse, score as checkScore, string, uci as checkUci,
} from '../checks.js';
import { BUDGET, VERIFY } from './driver.js';
import { engineAnalyse } from './engine.js';
import { recordOf, terminalRecord } from './judge.js';
import {
  exercisesOf, judgeAnswer, keepFirst, practiceOrder, recordAnswer,
} from './mistakes.js';

state.archive = [];
state.mistakes = [];
state.practice = null;
state.practiceResults = {};
state.gameClocks = null;

const analyse = engineAnalyse((fen, words, onInfo) => search(new Game(fen), words, { multipv: 1, onInfo, judging: true })
  .then((r) => (r.stale ? { cancelled: true } : r)));

const gameKey = (startFen, moves) => [startFen, ...moves].join(' ');

// ---- the games kept ----

// The time left after each move of the game played, noted as it goes (the
// clock keeps only the time now); a takeback or a new game drops what is
// no longer the game's.
function noteClocks() {
  if (state.mode !== 'play') return;
  const game = state.game;
  const ucis = game.moves.map((m) => m.uci);
  let k = state.gameClocks;
  if (!k || k.startFen !== game.startFen) k = { startFen: game.startFen, moves: [], ms: [] };
  let same = 0;
  while (same < k.moves.length && same < ucis.length && k.moves[same] === ucis[same]) same++;
  k = { startFen: k.startFen, moves: k.moves.slice(0, same), ms: k.ms.slice(0, same) };
  if (state.clock && k.moves.length === same) {
    for (let i = same; i < ucis.length; i++) {
      k.moves.push(ucis[i]);
      k.ms.push(Math.max(0, Math.round(state.clock[game.position(i).turn])));
    }
  }
  state.gameClocks = k;
}

const clocksOf = (game) => {
  const k = state.gameClocks;
  return k && k.startFen === game.startFen ? k : null;
};

// A game played on the page, once over, goes first in the list.
function keepPlayed() {
  const game = state.game;
  const outcome = game.outcome();
  if (state.mode !== 'play' || !outcome || outcome.reason === 'aborted' || !game.ply) return;
  const moves = game.moves.map((m) => m.uci);
  const key = gameKey(game.startFen, moves);
  if (state.archive[0] && state.archive[0].key === key) return;
  const d = new Date();
  const you = state.human;
  state.archive = keepFirst(state.archive, {
    key,
    date: `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`,
    white: you === 'white' ? 'You' : 'Pelimora',
    black: you === 'black' ? 'You' : 'Pelimora',
    result: outcome.result,
    reason: outcome.reason,
    human: you,
    startFen: game.startFen,
    moves,
  });
  save();
}

addStoredPart('gameClocks', {
  label: 'the times of the game\'s moves',
  save: () => state.gameClocks,
  read: (v) => {
    if (v === null) return null;
    object(v, 'it');
    const moves = array(v.moves, 100000, 'its moves').map((m) => checkUci(m, 'its moves'));
    const ms = array(v.ms, moves.length, 'its times').map((t) => number(t, 0, 24 * 3600 * 1000, 'a time'));
    if (ms.length !== moves.length) refuse('its times are not one a move');
    return { startFen: string(v.startFen, 200, 'its start'), moves, ms };
  },
  restore: (v) => {
    state.gameClocks = v;
  },
  reset: () => {
    state.gameClocks = null;
  },
});

// A review, once done, keeps its marked moves (of both sides) as exercises.
export function keepReviewed(review, game, human, label) {
  const input = review.input;
  const exercises = exercisesOf(input, review.records, review.judgements(), ['white', 'black']);
  const key = gameKey(game.startFen, game.moves.map((m) => m.uci));
  const old = state.mistakes.find((m) => m.key === key);
  if (old && JSON.stringify(old.exercises) === JSON.stringify(exercises) && old.human === human) return;
  state.mistakes = keepFirst(state.mistakes, { key, label, human, exercises });
  save();
}

// ---- practice ----

// Starts practice on exercises (none: nothing happens).
export function startPractice(exercises, from) {
  if (!exercises.length) return false;
  changed();
  if (state.uci) state.uci.cancel();
  // A game's clock stands still meanwhile, as in a review.
  if (state.mode === 'play') pauseClock();
  state.practice = { exercises, index: 0, from };
  showExercise();
  state.mode = 'practice';
  state.view = null;
  state.think = null;
  save();
  render();
  return true;
}

function showExercise() {
  const p = state.practice;
  const e = p.exercises[p.index];
  p.game = new Game(e.fen);
  p.answer = null;
  p.solution = false;
  state.orientation = e.mover;
}

// The exercises of every reviewed game, the player's side (both when asked),
// those missed before first.
function allExercises(both) {
  const all = state.mistakes.flatMap((m) => m.exercises.filter((e) => both || e.mover === m.human));
  const seen = new Set();
  return practiceOrder(all.filter((e) => !seen.has(e.key) && seen.add(e.key)), state.practiceResults);
}

async function answer(uci) {
  const p = state.practice;
  const e = p.exercises[p.index];
  if (p.answer && p.answer.state !== 'wrong') return;
  const san = p.game.play(uci);
  p.answer = { state: 'checking', uci, san };
  render();
  let verdict = judgeAnswer(e, uci, { score: { cp: 0 } });
  if (verdict.loss !== undefined && uci !== e.best) {
    const pos = p.game.position();
    let after = terminalRecord(pos);
    if (!after) {
      const result = await analyse(fenOf(pos), e.verified ? VERIFY : BUDGET);
      if (state.practice !== p || p.answer.uci !== uci) return;
      if (result.cancelled) {
        p.answer = null;
        p.game = new Game(e.fen);
        render();
        return;
      }
      after = recordOf(result, pos.turn);
    }
    verdict = judgeAnswer(e, uci, after);
  }
  p.answer = { state: verdict.accepted ? 'right' : 'wrong', uci, san, loss: verdict.loss };
  // A wrong move is taken back at once, for the next try.
  if (!verdict.accepted) p.game = new Game(e.fen);
  state.practiceResults = recordAnswer(state.practiceResults, e.key, verdict.accepted);
  save();
  render();
}

function showSolution() {
  const p = state.practice;
  p.solution = true;
  if (!p.answer || p.answer.state !== 'right') {
    const e = p.exercises[p.index];
    if (!p.answer) state.practiceResults = recordAnswer(state.practiceResults, e.key, false);
  }
  save();
  render();
}

function nextExercise() {
  const p = state.practice;
  if (p.index + 1 >= p.exercises.length) {
    p.index = p.exercises.length;
    p.done = true;
  } else {
    p.index++;
    showExercise();
  }
  save();
  render();
}

function closePractice() {
  changed();
  if (state.uci) state.uci.cancel();
  const p = state.practice;
  state.practice = null;
  state.mode = p.from === 'review' && state.review ? 'review' : 'play';
  state.view = null;
  if (state.mode === 'play') startTurn();
  save();
  render();
  next();
}

// ---- saving ----

const checkExercise = (e, what) => {
  object(e, what);
  return {
    key: string(e.key, 2000, `${what}'s key`),
    fen: string(e.fen, 200, `${what}'s position`),
    mover: oneOf(e.mover, ['white', 'black'], `${what}'s side`),
    ply: integer(e.ply, 1, 100000, `${what}'s ply`),
    played: checkUci(e.played, `${what}'s move`),
    playedSan: string(e.playedSan, 20, `${what}'s move`),
    best: checkUci(e.best, `${what}'s better move`),
    bestSan: string(e.bestSan, 20, `${what}'s better move`),
    line: string(e.line, 2000, `${what}'s line`),
    before: checkScore(e.before, `${what}'s score`),
    kind: oneOf(e.kind, ['inaccuracy', 'mistake', 'blunder'], `${what}'s mark`),
    verified: e.verified === true,
  };
};

const checkExercises = (v, what) => array(v, 100000, what).map((e, i) => checkExercise(e, `${what} ${i + 1}`));

addStoredPart('archive', {
  label: 'your games',
  save: () => state.archive,
  read: (v) => array(v, 1000, 'it').slice(0, 50).map((g, i) => {
    const what = `game ${i + 1}`;
    object(g, what);
    const moves = array(g.moves, 100000, `${what}'s moves`).map((m) => checkUci(m, `${what}'s moves`));
    const out = {
      key: string(g.key, 2000000, `${what}'s key`),
      date: string(g.date, 20, `${what}'s date`),
      white: string(g.white, 100, `${what}'s white`),
      black: string(g.black, 100, `${what}'s black`),
      result: oneOf(g.result, ['1-0', '0-1', '1/2-1/2', '*'], `${what}'s result`),
      reason: string(g.reason, 100, `${what}'s end`),
      human: oneOf(g.human, ['white', 'black'], `${what}'s side`),
      startFen: string(g.startFen, 200, `${what}'s start`),
      moves,
    };
    // The moves must replay.
    const game = Game.fromJSON({ startFen: out.startFen, moves: moves.map((uci) => ({ uci })) });
    if (game.ply !== moves.length) refuse(`${what}'s moves do not replay`);
    return out;
  }),
  restore: (v) => {
    state.archive = v;
  },
  reset: () => {
    state.archive = [];
  },
});

addStoredPart('mistakes', {
  label: 'the reviewed games\' mistakes',
  save: () => state.mistakes,
  read: (v) => array(v, 1000, 'it').slice(0, 50).map((m, i) => {
    const what = `game ${i + 1}`;
    object(m, what);
    return {
      key: string(m.key, 2000000, `${what}'s key`),
      label: string(m.label, 300, `${what}'s name`),
      human: oneOf(m.human, ['white', 'black'], `${what}'s side`),
      exercises: checkExercises(m.exercises, `${what}'s exercise`),
    };
  }),
  restore: (v) => {
    state.mistakes = v;
  },
  reset: () => {
    state.mistakes = [];
  },
});

addStoredPart('practice', {
  label: 'the practice',
  save: () => {
    const p = state.practice;
    return {
      results: state.practiceResults,
      session: p ? {
        exercises: p.exercises, index: p.index, from: p.from, active: state.mode === 'practice',
        solution: Boolean(p.solution), done: Boolean(p.done),
        answer: p.answer && p.answer.state !== 'checking' ? { state: p.answer.state, uci: p.answer.uci, loss: p.answer.loss } : null,
      } : null,
    };
  },
  read: (v) => {
    object(v, 'it');
    const results = {};
    if (!isObject(v.results)) refuse('its results are not a record');
    for (const [key, r] of Object.entries(v.results)) {
      object(r, 'a result');
      results[key] = {
        tries: integer(r.tries, 0, 1e9, 'a result\'s tries'),
        solved: integer(r.solved, 0, 1e9, 'a result\'s count'),
        missed: integer(r.missed, 0, 1e9, 'a result\'s count'),
        lastMissed: r.lastMissed === true,
        last: integer(r.last, 0, 1e12, 'a result\'s order'),
      };
    }
    let session = null;
    if (v.session !== null && v.session !== undefined) {
      const s = v.session;
      object(s, 'its session');
      const exercises = checkExercises(s.exercises, 'its exercise');
      if (!exercises.length) refuse('its session has no exercise');
      session = {
        exercises,
        index: integer(s.index, 0, exercises.length, 'its place'),
        from: oneOf(s.from, ['review', 'play'], 'where it came from'),
        active: boolean(s.active, 'its switch'),
        solution: s.solution === true,
        done: s.done === true,
        answer: s.answer ? {
          state: oneOf(s.answer.state, ['right', 'wrong'], 'its answer'),
          uci: checkUci(s.answer.uci, 'its answer'),
          loss: optional(s.answer.loss, (x) => number(x, 0, 1, 'its answer\'s loss')),
        } : null,
      };
    }
    return { results, session };
  },
  restore: ({ results, session }) => {
    state.practiceResults = results;
    if (!session) return;
    const p = { exercises: session.exercises, index: session.index, from: session.from };
    state.practice = p;
    if (session.done || p.index >= p.exercises.length) {
      p.index = p.exercises.length;
      p.done = true;
      p.game = new Game(p.exercises[p.exercises.length - 1].fen);
    } else {
      showExercise();
      p.solution = session.solution;
      if (session.answer) {
        // A right move stands on the board; a wrong one was taken back.
        const tried = new Game(p.game.startFen);
        const san = tried.play(session.answer.uci);
        if (session.answer.state === 'right') p.game = tried;
        p.answer = { ...session.answer, san };
      }
    }
    if (session.active) {
      state.mode = 'practice';
      state.view = null;
    }
  },
  reset: () => {
    state.practice = null;
    state.practiceResults = {};
state.gameClocks = null;
    if (state.mode === 'practice') state.mode = 'play';
  },
});

// ---- the page ----

export function createPractice({ reviewGame }) {
  $('practice-solution').addEventListener('click', showSolution);
  $('practice-next').addEventListener('click', nextExercise);
  $('practice-close').addEventListener('click', closePractice);
  $('practice-all').addEventListener('click', () => startPractice(allExercises($('practice-all-both').checked), 'play'));
  $('practice-all-both').addEventListener('change', () => render('archive'));
  $('archive-list').addEventListener('click', (ev) => {
    const button = ev.target.closest('button[data-game]');
    if (!button) return;
    const g = state.archive[Number(button.dataset.game)];
    if (!g) return;
    const game = new Game(g.startFen);
    for (const uci of g.moves) game.play(uci);
    // Its end, where the board does not show it (a resignation, a clock).
    if (!game.outcome() && g.result !== '*') {
      const winner = { '1-0': 'white', '0-1': 'black' }[g.result];
      game.forfeit = { result: g.result, reason: g.reason, ...(winner ? { winner } : {}) };
    }
    reviewGame(game, g.human, `${g.date} ${g.white} – ${g.black} ${g.result}`, 'play', g);
  });
  addMode('practice', {
    next: () => {},
    mover: () => {
      const p = state.practice;
      if (!p || p.done || !state.uci) return undefined;
      return !p.answer || p.answer.state === 'wrong' ? p.exercises[p.index].mover : undefined;
    },
    move: (uci) => {
      answer(uci);
    },
    takeback: () => {},
    canTakeBack: () => false,
    outcome: () => (state.practice && !state.practice.done ? state.practice.game.outcome() : null),
    status: practiceStatus,
    arrows: practiceArrows,
    renderMoves: (box) => {
      const p = state.practice;
      if (p.done) {
        box.innerHTML = '';
        return;
      }
      drawMoves(box, p.game, (m, i, looked) => `<span class="move${looked ? ' current' : ''}" data-ply="${i + 1}">${esc(m.san)}</span>`);
    },
  });
  addView('practice', renderPractice);
  addView('archive', renderArchive);
  // After the review's: the PGN of the game played, reviewed or not, with
  // the time left after each move.
  addPgnFilter((text) => {
    const game = state.mode === 'review' && state.review.from === 'play' ? state.review.game : state.game;
    if (state.mode !== 'play' && !(state.mode === 'review' && state.review.from === 'play')) return text;
    try {
      return clockPgn(text, clocksOf(game));
    } catch {
      return text;
    }
  });
}

const esc = (text) => String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));
const percent = (loss) => `${(loss * 100).toFixed(1)}%`;
const SIDE = { white: 'White', black: 'Black' };
const MARK = { inaccuracy: '?!', mistake: '?', blunder: '??' };

function moveName(e) {
  const [, turn, , , , full] = e.fen.split(' ');
  return `${full}.${turn === 'b' ? '..' : ''} ${e.playedSan}${MARK[e.kind]}`;
}

function practiceStatus() {
  const p = state.practice;
  if (p.done) return 'Practice: every exercise done.';
  const e = p.exercises[p.index];
  return `Practice: ${SIDE[e.mover]} to move; find a better move than ${moveName(e)}.`;
}

function practiceArrows() {
  const p = state.practice;
  if (!p || p.done || !p.solution) return [];
  const e = p.exercises[p.index];
  return [{ orig: e.best.slice(0, 2), dest: e.best.slice(2, 4), brush: 'green' }];
}

function renderPractice() {
  const on = state.mode === 'practice';
  $('practice-panel').hidden = !on;
  if (!on) return;
  const p = state.practice;
  $('thinking').hidden = true;
  const panel = $('practice-panel');
  if (p.done) {
    $('practice-count').textContent = `All ${p.exercises.length} done.`;
    $('practice-task').textContent = 'No exercise is left: Back returns.';
    $('practice-answer').textContent = '';
    $('practice-answer').dataset.state = '';
    $('practice-line').hidden = true;
    for (const id of ['practice-solution', 'practice-next']) $(id).disabled = true;
    panel.dataset.state = 'done';
    return;
  }
  const e = p.exercises[p.index];
  const r = state.practiceResults[e.key];
  $('practice-count').textContent = `Exercise ${p.index + 1} of ${p.exercises.length}`
    + (r ? ` (tried ${r.tries} time${r.tries === 1 ? '' : 's'}, solved ${r.solved})` : '');
  $('practice-task').textContent = `${SIDE[e.mover]} played ${moveName(e)} here. Find a better move.`;
  const a = p.answer;
  let text = '';
  if (a && a.state === 'checking') text = `${a.san}: the engine is checking it…`;
  else if (a && a.state === 'right') text = `${a.san} is right${a.loss ? ` (it loses ${percent(a.loss)} of a point)` : ''}.`;
  else if (a && a.state === 'wrong') {
    text = a.uci === e.played ? `${a.san} is the move of the game. Try again.`
      : `${a.san} is not good enough: it loses ${percent(a.loss)} of a point. Try again.`;
  }
  $('practice-answer').textContent = text;
  $('practice-answer').dataset.state = a ? a.state : '';
  panel.dataset.state = a ? a.state : 'asking';
  $('practice-line').hidden = !p.solution;
  $('practice-line').innerHTML = p.solution ? `Best was <b>${esc(e.bestSan)}</b>: <span class="line">${esc(e.line)}</span>` : '';
  $('practice-solution').disabled = p.solution;
  $('practice-next').disabled = false;
  $('practice-next').textContent = p.index + 1 < p.exercises.length ? 'Next exercise' : 'Finish';
}

function renderArchive() {
  noteClocks();
  keepPlayed();
  const list = $('archive-list');
  list.innerHTML = state.archive.map((g, i) => {
    const reviewed = state.mistakes.some((m) => m.key === g.key);
    return `<li data-key-index="${i}">${esc(g.date)} ${esc(g.white)} – ${esc(g.black)} <b>${esc(g.result)}</b>`
      + ` (${Math.ceil(g.moves.length / 2)} moves${reviewed ? ', reviewed' : ''})`
      + ` <button type="button" data-game="${i}">Review</button></li>`;
  }).join('');
  $('archive-empty').hidden = state.archive.length > 0;
  const n = allExercises($('practice-all-both').checked).length;
  $('practice-all').disabled = !state.uci || !n;
  $('practice-all').textContent = `Practise the mistakes of all reviewed games (${n})`;
  $('archive-box').dataset.games = String(state.archive.length);
}
