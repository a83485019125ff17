// SPDX-License-Identifier: GPL-3.0-or-later
// The review on the page (mode 'review'): "Review this game" for the game
// played or the main line of an opened PGN; each position analysed at the
// budget in turn (driver.js), the moves judged as it goes (judge.js): marks
// in the move list, dots on the score graph, for the move shown the better
// move and its line and both moves as arrows, a summary for each side, the
// step to the next mistake. Kept across a reload; the PGN export carries it.
//
// state.review = {
//   game,     the game reviewed (a Game of its own: its moves get the
//             review's scores, which the graph draws)
//   from,     'play' or 'analysis': where "Back" returns to
//   review,   the Review (driver.js)
//   running,  the walk goes on; false once stopped or done
//   error,    why the walk ended early, if it failed
// }
import { pauseClock, startTurn } from '../clock.js';
import { closePromotion } from '../board.js';
import { search, startExtraEngine } from '../engine.js';
import { Game, scoreScale, scoreText } from '../game.js';
import { drawMoves, goTo } from '../movelist.js';
import { addPgnFilter } from '../pgn.js';
import { $, addMode, addView, changed, next, render, state, viewPly } from '../state.js';
import { addStoredPart, save } from '../storage.js';
import { esc, html } from '../html.js';
import {
  array, integer, object, oneOf, optional, refuse, score as checkScore, string, uci as checkUci,
} from '../checks.js';
import { Review, budgetFor, enginesFor, verifyFor } from './driver.js';
import { engineAnalyse, uciGo } from './engine.js';
import { nextMarked, reviewInput } from './judge.js';
import { exercisesOf } from './mistakes.js';
import { createPractice, keepReviewed, startPractice } from './practice.js';
import { reviewPgn } from './pgn.js';

// The page's search, with one line whatever the analysis had, for a
// position alone: the review's analyse().
const analyse = engineAnalyse((fen, words, onInfo) => search(new Game(fen), words, { multipv: 1, onInfo, judging: true })
  .then((r) => (r.stale ? { cancelled: true } : r)));

// How many engines review a game at once: the page's own and extra ones
// for the review alone, one core left to the rest (enginesFor).
const reviewEngines = () => enginesFor(globalThis.navigator?.hardwareConcurrency || 1);

// The game of the analysis's main line, or a copy of the game played
// (without the engine's scores, which the review's replace).
function gameToReview() {
  if (state.mode === 'analysis') {
    const tree = state.analysis.tree;
    const game = new Game(tree.startFen);
    // An opened PGN's evaluations draw the graph until the review has its own.
    for (const node of tree.mainline()) game.play(node.uci, node.eval ? { eval: node.eval } : {});
    return { game, from: 'analysis' };
  }
  return { game: copyOf(state.game), from: 'play' };
}

function copyOf(game) {
  const copy = new Game(game.startFen);
  for (const m of game.moves) copy.play(m.uci);
  copy.forfeit = game.forfeit;
  return copy;
}

// human: the player's side (the side of the game played, or the one at
// the board's foot for an opened game); label: the game's name in the
// list of reviewed games.
function make(game, from, saved, human = state.human, label = '') {
  const r = { game, from, running: false, error: '', human, label, engines: reviewEngines() };
  r.review = new Review(reviewInput(game), {
    engines: [{ analyse, stop: () => state.uci && state.uci.stop() }],
    budget: budgetFor(r.engines),
    verify: verifyFor(r.engines),
    onProgress: () => progress(r),
    saved,
  });
  scoresToGame(r);
  return r;
}

// The review's scores on the game's moves, for the graph.
function scoresToGame(r) {
  r.review.records.forEach((rec, i) => {
    if (!i || !rec) return;
    const m = r.game.moves[i - 1];
    m.score = rec.score.mate === 0 ? { mate: rec.score.winner === 'white' ? 1 : -1 } : rec.score;
    m.depth = rec.depth;
  });
}

function progress(r) {
  scoresToGame(r);
  if (r.review.done) keepReviewed(r.review, r.game, r.human, r.label || gameLabel(r));
  if (state.review !== r) return;
  save();
  render();
}

function gameLabel(r) {
  const d = new Date();
  const date = `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
  const tags = r.from === 'analysis' && state.analysis && state.analysis.tree.headers;
  if (tags && tags.get('White')) return `${tags.get('White')} – ${tags.get('Black') || '?'}`;
  return `${date} ${r.game.ply} plies`;
}

function startReview() {
  const { game, from } = gameToReview();
  if (!game.ply) return;
  reviewGame(game, from === 'play' ? state.human : state.orientation, '', from);
}

// Reviews a game (the one played, an analysis's main line, or one of the
// games kept).
function reviewGame(game, human, label, from = 'play', tags = undefined) {
  // The same game again: what was found is taken up where it stopped.
  const old = state.review;
  const same = old && old.game.startFen === game.startFen && old.game.ply === game.ply
    && old.game.moves.every((m, i) => m.uci === game.moves[i].uci);
  const r = make(game, from, same ? old.review.toJSON() : undefined, human, label);
  r.tags = tags;
  changed();
  if (state.uci) state.uci.cancel();
  if (state.mode === 'play') pauseClock();
  state.review = r;
  state.mode = 'review';
  // From the start, for the step to the first mistake.
  state.view = 0;
  state.think = null;
  r.running = !r.review.done;
  closePromotion();
  save();
  render();
  next();
}

// The extra engines of a walk of review r (r.engines in all with the
// page's): each joins the walk once it has started, and one that fails to
// start or stops later leaves the walk to the others. end() ends them: they
// run for one walk only, and the next (a resume) starts its own.
function startExtras(r) {
  const started = [];
  let ended = false;
  for (let k = 1; k < r.engines; k++) {
    const extra = startExtraEngine();
    started.push(extra);
    extra.ready.then(({ uci, dead }) => {
      const go = engineAnalyse(uciGo(uci));
      const joined = !ended && r.review.addEngine({
        analyse: (fen, budget) => Promise.race([go(fen, budget), dead]),
        stop: () => uci.stop(),
      });
      if (!joined) extra.terminate();
    }, () => extra.terminate());
  }
  return () => {
    ended = true;
    for (const extra of started) extra.terminate();
  };
}

async function walk() {
  const r = state.review;
  if (!r || !r.running || !state.uci || r.review.running) return;
  render();
  let done = false;
  const running = r.review.run();
  const endExtras = startExtras(r);
  try {
    done = await running;
  } catch (e) {
    r.error = e.message || String(e);
  } finally {
    endExtras();
  }
  if (state.review !== r) return;
  // Stopped from outside (another search took the engine): it stands.
  r.running = false;
  if (done) r.error = '';
  save();
  render();
}

function stopReview() {
  const r = state.review;
  if (!r) return;
  r.running = false;
  r.review.stop();
  save();
  render();
}

function resumeReview() {
  const r = state.review;
  if (!r || r.review.done) return;
  r.running = true;
  r.error = '';
  walk();
}

function closeReview() {
  const r = state.review;
  r.running = false;
  r.review.stop();
  changed();
  if (state.uci) state.uci.cancel();
  state.mode = r.from === 'analysis' && state.analysis ? 'analysis' : 'play';
  state.view = null;
  state.think = null;
  if (state.mode === 'play') startTurn();
  save();
  render();
  next();
}

// The judged move shown on the board (the move that led to it), if any.
function shownJudgement() {
  const r = state.review;
  const ply = viewPly();
  return ply ? r.review.judgements()[ply - 1] : undefined;
}

function stepMark(step) {
  const r = state.review;
  const j = nextMarked(r.review.judgements(), viewPly(), step);
  if (j) goTo(j.ply);
}

// ---- the export and the reload ----

// A move list as the game's fingerprint: the review belongs to this game.
const sameGame = (a, b) => a.startFen === b.startFen && a.moves.length === b.moves.length
  && a.moves.every((m, i) => m.uci === b.moves[i].uci);

// The PGN of the game reviewed (in review mode, or the game played or the
// analysis's main line it was made of) carries the review.
addPgnFilter((text) => {
  const r = state.review;
  if (!r) return text;
  const from = state.mode === 'review' ? r.from : state.mode;
  if (from !== r.from) return text;
  if (state.mode !== 'review' && !sameGame(gameToReview().game, r.game)) return text;
  // A game of "Your games" reviewed is not the one played now: its own PGN.
  const base = state.mode === 'review' && r.from === 'play' && !sameGame(state.game, r.game)
    ? r.game.pgn({ White: r.tags?.white || '?', Black: r.tags?.black || '?', Date: r.tags?.date || '????.??.??' })
    : text;
  try {
    return reviewPgn(base, r.review.input, r.review.records, r.review.judgements());
  } catch {
    return text;
  }
});

addStoredPart('review', {
  label: 'the review',
  save: () => {
    const r = state.review;
    return r ? {
      game: { startFen: r.game.startFen, moves: r.game.moves.map((m) => ({ uci: m.uci, san: m.san })), forfeit: r.game.forfeit },
      from: r.from,
      review: r.review.toJSON(),
      active: state.mode === 'review',
      running: r.running,
      human: r.human,
      label: r.label,
    } : null;
  },
  read: (data) => {
    if (data === null) return null;
    object(data, 'it');
    const game = Game.fromJSON(data.game);
    const saved = optional(data.review, (v) => readSavedReview(v, game.ply + 1));
    return { data, game, saved };
  },
  restore: (value) => {
    if (!value) return;
    const { data, game, saved } = value;
    const from = data.from === 'analysis' && state.analysis ? 'analysis' : 'play';
    const human = data.human === 'black' ? 'black' : 'white';
    state.review = make(game, from, saved, human, typeof data.label === 'string' ? data.label.slice(0, 300) : '');
    if (data.active === true) {
      state.mode = 'review';
      state.view = null;
      // A review that ran goes on once the engine has started.
      state.review.running = data.running === true && !state.review.review.done;
    }
  },
  reset: () => {
    state.review = null;
    if (state.mode === 'review') state.mode = 'play';
  },
});

// The saved walk (Review.toJSON), its records checked as recordOf and
// terminalRecord write them.
function readSavedReview(v, positions) {
  object(v, 'its walk');
  const records = array(v.records, positions, 'its records').map((r, i) => {
    if (r === null) return null;
    const what = `its record ${i + 1}`;
    object(r, what);
    const out = {
      score: r.score && r.score.mate === 0
        ? { mate: 0, winner: oneOf(r.score.winner, ['white', 'black'], `${what}'s winner`) }
        : checkScore(r.score, `${what}'s score`),
      pv: optional(r.pv, (pv) => array(pv, 1000, `${what}'s line`).map((m) => checkUci(m, `${what}'s line`)), []),
    };
    if (r.depth !== undefined) out.depth = integer(r.depth, 0, 1000, `${what}'s depth`);
    if (r.best !== undefined) out.best = checkUci(r.best, `${what}'s best move`);
    if (r.terminal !== undefined) out.terminal = string(r.terminal, 100, `${what}'s end`);
    if (r.verified === true) out.verified = true;
    if (r.byDepth !== undefined) {
      object(r.byDepth, `${what}'s scores by depth`);
      out.byDepth = {};
      for (const [d, sc] of Object.entries(r.byDepth)) {
        out.byDepth[integer(Number(d), 1, 1000, `${what}'s depth`)] = checkScore(sc, `${what}'s score at depth ${d}`);
      }
    }
    if (r.cut !== undefined) out.cut = oneOf(r.cut, ['repetition', 'dead draw'], `${what}'s cut`);
    if (!out.best && !out.terminal) refuse(`${what} has no best move`);
    return out;
  });
  return {
    version: v.version, game: string(v.game, 2000000, 'its game'), budget: v.budget, checked: v.checked === true, records,
  };
}

// ---- the page ----

export function createReview() {
  $('review-start').addEventListener('click', startReview);
  $('review-stop').addEventListener('click', stopReview);
  $('review-resume').addEventListener('click', resumeReview);
  $('review-close').addEventListener('click', closeReview);
  $('review-prev').addEventListener('click', () => stepMark(-1));
  $('review-next').addEventListener('click', () => stepMark(1));
  $('review-practice').addEventListener('click', () => {
    const r = state.review;
    const sides = $('review-practice-both').checked ? ['white', 'black'] : [r.human];
    startPractice(exercisesOf(r.review.input, r.review.records, r.review.judgements(), sides), 'review');
  });
  createPractice({ reviewGame });
  addMode('review', {
    next: walk,
    mover: () => undefined,
    move: () => {},
    takeback: () => {},
    canTakeBack: () => false,
    outcome: () => {
      const g = state.review.game;
      return viewPly() === g.ply ? g.outcome() : null;
    },
    status: reviewStatus,
    arrows: reviewArrows,
    renderMoves,
  });
  addView('review', renderPanel);
  // Drawn after the move list's graph: the marked moves as dots on it.
  addView('graph', renderDots);
}

function reviewStatus() {
  const r = state.review;
  const ply = viewPly();
  if (ply) {
    const j = shownJudgement();
    const m = r.game.moves[ply - 1];
    if (!j) return `${moveName(ply, m.san)}: not reviewed yet.`;
    if (j.forced) return `${moveName(ply, m.san)}: the only move.`;
    if (j.kind) return `${moveName(ply, m.san)}${j.kind.glyph} ${j.kind.name}: ${j.reason ? `${j.reason}; ` : ''}${j.bestSan} was best.`;
    return `${moveName(ply, m.san)}: no mistake.`;
  }
  return r.running ? 'Reviewing the game…' : 'The review: the game\'s start.';
}

function moveName(ply, san) {
  const pos = state.review.game.position(ply - 1);
  return `${pos.fullmoves}.${pos.turn === 'black' ? '..' : ''} ${san}`;
}

// The move played (red) and the better move (green) for a marked move.
function reviewArrows() {
  const j = shownJudgement();
  if (!j || !j.kind) return [];
  return [
    { orig: j.uci.slice(0, 2), dest: j.uci.slice(2, 4), brush: 'red' },
    { orig: j.best.slice(0, 2), dest: j.best.slice(2, 4), brush: 'green' },
  ];
}

const percent = (loss) => `${(loss * 100).toFixed(1)}%`;

function renderMoves(box) {
  const r = state.review;
  const judged = r.review.judgements();
  drawMoves(box, r.game, (m, i, looked) => {
    const j = judged[i];
    const cls = ['move'];
    if (looked) cls.push('current');
    if (j && j.kind) cls.push(`mark-${j.kind.kind}`);
    if (!j) cls.push('unreviewed');
    let title = '';
    if (j) title = j.forced ? 'the only move' : `lost ${percent(j.loss)} of a point`;
    const glyph = j && j.kind ? html`<span class="glyph">${j.kind.glyph}</span>` : '';
    return html`<span class="${cls.join(' ')}" data-ply="${i + 1}" title="${title}">${m.san}${glyph}</span>`;
  });
}

function renderDots() {
  if (state.mode !== 'review') return;
  const r = state.review;
  const svg = $('graph');
  const W = 600;
  const H = 100;
  const n = Math.max(r.game.ply, 1);
  const dots = r.review.judgements().filter((j) => j.kind).map((j) => {
    const x = ((j.ply / n) * W).toFixed(1);
    const y = (H / 2 - scoreScale(r.game.moves[j.ply - 1].score) * (H / 2 - 2)).toFixed(1);
    // A line of no length with round ends: a dot that the graph's stretch
    // does not make an ellipse.
    return `<line x1="${x}" y1="${y}" x2="${x}" y2="${y}" class="dot ${j.kind.kind}" data-ply="${j.ply}"/>`;
  });
  svg.insertAdjacentHTML('beforeend', dots.join(''));
}

function renderPanel() {
  const on = state.mode === 'review';
  $('review-panel').hidden = !on;
  $('review-start').hidden = on;
  $('review-start').disabled = !state.uci || !gameToReviewLength();
  // "Analyse this position" takes the game played: not the game of a review
  // of an analysis.
  $('analyse-game').hidden = on && state.review.from === 'analysis';
  // The engine's think is the review's search under way: not shown once it
  // has stopped, when it would seem to be about the position on the board.
  if (on) $('thinking').hidden = !state.review.running;
  if (!on) return;
  const r = state.review;
  const rv = r.review;
  const bar = $('review-progress');
  bar.max = Math.max(rv.total, 1);
  bar.value = rv.analysed;
  $('review-panel').dataset.reached = rv.reachedShare().toFixed(3);
  const judged = rv.judgements();
  const moves = r.game.ply;
  let text = `${judged.length} of ${moves} moves reviewed`;
  if (rv.walked) {
    text = `All ${moves} moves reviewed, at depth ${rv.budget.depth} in ${Math.round(rv.reachedShare() * 100)}% of the positions`;
    text += rv.done ? `; ${rv.verified} checked deeper` : `; checking the doubtful marks deeper (${rv.verified})`;
  }
  if (!rv.done && !r.running) text += ' (stopped)';
  $('review-panel').dataset.done = String(rv.done);
  $('review-count').textContent = text;
  $('review-stop').disabled = !r.running;
  $('review-resume').disabled = r.running || rv.done || !state.uci;
  $('review-error').textContent = r.error ? `The review stopped: ${r.error}` : '';
  $('review-error').hidden = !r.error;
  const sides = rv.summary();
  const row = (color, name) => {
    const s = sides[color];
    return `<tr data-color="${color}"><th>${name}</th><td class="n-inaccuracy">${s.inaccuracy}</td>`
      + `<td class="n-mistake">${s.mistake}</td><td class="n-blunder">${s.blunder}</td>`
      + `<td class="n-loss">${s.moves ? `${s.averageLoss.toFixed(1)}%` : '–'}</td>`
      + `<td class="n-accuracy">${s.moves ? `${s.accuracy.toFixed(1)}%` : '–'}</td></tr>`;
  };
  $('review-summary').innerHTML = '<tr><th></th><th title="inaccuracies">?!</th><th title="mistakes">?</th>'
    + '<th title="blunders">??</th><th title="the average loss of expected result a move">loss</th>'
    + '<th title="the mean of the moves\' accuracies, from their drops in winning chances">accuracy</th></tr>'
    + row('white', 'White') + row('black', 'Black');
  $('review-practice').disabled = !rv.done || !state.uci || !judged.some((j) => j.kind);
  const ply = viewPly();
  $('review-prev').disabled = !nextMarked(judged, ply, -1);
  $('review-next').disabled = !nextMarked(judged, ply, 1);
  $('review-move').innerHTML = moveText(shownJudgement());
}

function moveText(j) {
  if (!j) return '';
  const name = moveName(j.ply, j.san);
  const after = j.after.mate === 0 ? '' : ` (${scoreText(j.after)} after it)`;
  if (j.forced) return `<p>${esc(name)}: the only legal move.</p>`;
  if (!j.kind) return `<p>${esc(name)}: lost ${percent(j.loss)} of a point${esc(after)}.</p>`;
  let html = `<p><b class="mark-${j.kind.kind}">${esc(name)}${j.kind.glyph}</b> ${j.kind.name}`
    + `${j.reason ? `: <span class="reason">${esc(j.reason)}</span>` : ''}; lost `
    + `${percent(j.loss)} of a point${esc(after)}.</p>`
    + `<p class="better">Better was <b>${esc(j.bestSan)}</b>: <span class="line">${esc(j.line)}</span></p>`;
  if (j.refutationLine) html += `<p class="refutation">The answer to ${esc(j.san)}: <span class="line">${esc(j.refutationLine)}</span></p>`;
  return html;
}

function gameToReviewLength() {
  if (state.mode === 'analysis') return state.analysis.tree.mainline().length;
  return state.game.ply;
}
