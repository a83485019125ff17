// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a review through a game, without the page: each position
// analysed at a fixed budget, handed out in order from the first to the
// last to one engine or to several at once, so that the moves are judged
// in order as it goes; then the moves whose marks are in doubt checked by
// a deeper search of the positions before and after them, shared out the
// same way. It can be stopped and resumed, and what it has found saved and
// given back.
//
//     const review = new Review(reviewInput(game), {
//       analyse: (fen, budget) => ..., // Promise of { cp | mate, depth, bestmove, pv }
//                                   // (score from the side to move), or
//                                   // { cancelled: true } when it was stopped
//       stopAnalysis: () => ...,    // ends the analysis that runs (optional)
//       onProgress: (review) => ..., // after each position
//     });
//     await review.run();           // resolves when done or stopped
//     review.stop();
//     const saved = review.toJSON(); new Review(input, { ..., saved });
//
// Several engines: engines: [{ analyse, stop }] instead of analyse and
// stopAnalysis, with the budget of budgetFor(n) and verifyFor(n);
// review.addEngine(engine) joins one to the walk that runs, for it alone.
// An engine whose analyse() fails leaves the walk, its position searched
// by another; the walk fails only when no engine is left (a resumed walk
// asks every engine again).
import { expectedFor, judgeGame, recordOf, summary } from './judge.js';

// The budget: depth 11, or 1 s when a position takes longer. An 80-ply game
// takes a minute or less (docs/web.md has the figures).
export const BUDGET = { depth: 11, movetime: 1000 };
export const budgetWords = (budget = BUDGET) => `depth ${budget.depth} movetime ${budget.movetime}`;

// The deeper search of a position whose move's mark is in doubt, and how
// many positions a game gets so: a third of its plies (4 at least), and
// never more than VERIFY_MAX (docs/web.md has the times).
export const VERIFY = { depth: 16, movetime: 1500 };
export const VERIFY_MAX = 20;

// The most engines a review runs at once.
export const MAX_ENGINES = 3;

// The budgets of a review on n engines: a ply deeper for each engine
// beyond the first, and 1 s more a position up to POOL_MOVETIME (1.5 s
// more for a deeper check), so that a game takes about the time it takes
// on one engine at BUDGET and VERIFY, which are those of n = 1: at 3 s a
// position, three engines took half as long again as one (docs/web.md,
// "Time").
export const POOL_MOVETIME = 2000;
const pool = (n) => Math.max(1, Math.min(MAX_ENGINES, Math.floor(n) || 1));
// How many engines a review runs on a machine of that many cores: one core
// is left to the page and the rest.
export const enginesFor = (cores) => pool((Math.floor(cores) || 1) - 1);
export const budgetFor = (n) => (pool(n) === 1 ? BUDGET
  : { depth: BUDGET.depth + pool(n) - 1, movetime: Math.min(POOL_MOVETIME, BUDGET.movetime * pool(n)) });
export const verifyFor = (n) => (pool(n) === 1 ? VERIFY
  : { depth: VERIFY.depth + pool(n) - 1, movetime: VERIFY.movetime * pool(n) });

// A loss this near the mistake's mark or above it is checked; so is a move
// after which its side's expected result rises by as much (the engine
// misjudged one of the two positions).
export const DOUBT = 0.08;

// The positions to search deeper, most doubtful first: those of a move
// whose loss is DOUBT or more, of one whose mark the game's later
// positions contradict, and of one that gains DOUBT or more.
export function doubtful(input, records) {
  const weight = new Map();
  const add = (i, w) => {
    if (i < 0 || i >= records.length || input.positions[i].record) return;
    weight.set(i, Math.max(weight.get(i) || 0, w));
  };
  for (const j of judgeGame(input, records)) {
    if (j.forced) continue;
    const i = j.ply - 1;
    const raw = expectedFor(j.before, j.mover) - expectedFor(j.after, j.mover);
    const doubt = Math.max(j.loss, j.shownLater ? raw : 0, -raw);
    if (doubt < DOUBT) continue;
    add(i, doubt);
    add(i + 1, doubt);
  }
  return [...weight].sort((a, b) => b[1] - a[1] || a[0] - b[0]).map(([i]) => i)
    .filter((i) => !records[i] || !records[i].verified);
}

export class Review {
  constructor(input, {
    analyse, stopAnalysis = () => {}, engines, onProgress = () => {}, saved, budget = BUDGET, verify = VERIFY,
    verifyMax = VERIFY_MAX,
  }) {
    this.input = input;
    this.verify = verify;
    this.verifyMax = verifyMax;
    // The engines that search for it: { analyse(fen, budget), stop() }.
    this.engines = engines ? [...engines] : [{ analyse, stop: stopAnalysis }];
    this.onProgress = onProgress;
    this.budget = budget;
    const n = input.positions.length;
    // One record for each position, null until it has been analysed.
    this.records = input.positions.map((p) => p.record || null);
    // The positions searched deeper, and whether that check is over.
    this.checked = false;
    if (saved && Array.isArray(saved.records) && saved.records.length === n
        && saved.game === fingerprint(input) && saved.version === VERSION) {
      saved.records.forEach((r, i) => {
        if (r && !this.records[i]) this.records[i] = r;
      });
      this.checked = saved.checked === true;
    }
    this.running = null; // the promise of run() while it runs
    this.stopping = false;
    // While it runs: the positions searched now (index -> true when it is
    // a deeper check), the engines' loops, and what waits for a search to end.
    this.busy = new Map();
    this.loops = [];
    this.guests = [];
    this.waiting = [];
  }

  // An engine that joins the walk that runs, for that walk alone: it takes
  // the next position at once. Nothing when no walk runs.
  addEngine(engine) {
    if (!this.running || this.stopping) return false;
    this.guests.push(engine);
    this.loops.push(this.serve(engine));
    return true;
  }

  // The number of positions that need the engine, and of those analysed.
  get total() {
    return this.input.positions.filter((p) => !p.record).length;
  }

  get analysed() {
    return this.input.positions.filter((p, i) => !p.record && this.records[i]).length;
  }

  // The positions searched deeper so far, and the most that may be.
  get verified() {
    return this.records.filter((r) => r && r.verified).length;
  }

  get verifyLimit() {
    return Math.min(this.verifyMax, Math.max(4, Math.ceil(this.input.moves.length / 3)));
  }

  // Every position analysed (the marks are shown), and then checked.
  get walked() {
    return this.records.every(Boolean);
  }

  get done() {
    return this.walked && this.checked;
  }

  // The moves judged so far, in order, and the sides' summaries.
  judgements() {
    return judgeGame(this.input, this.records, { confirmed: true });
  }

  summary() {
    return summary(this.judgements());
  }

  // The share of the analysed positions whose search reached the budget's
  // depth (the others ran out of time first).
  reachedShare() {
    const searched = this.records.filter((r, i) => r && !this.input.positions[i].record);
    if (!searched.length) return 0;
    return searched.filter((r) => r.depth >= this.budget.depth).length / searched.length;
  }

  // Analyses the positions that have no record yet, in order; resolves to
  // true when every position has one, false when stopped first. A second
  // call while one runs gets the same promise.
  run() {
    if (this.running) return this.running;
    this.stopping = false;
    this.running = this.walk().finally(() => {
      this.running = null;
    });
    return this.running;
  }

  // Every engine takes the next position to search until none is left;
  // true when done, false when stopped; throws the last engine's failure
  // when none is left.
  async walk() {
    this.busy.clear();
    this.failure = null;
    this.guests = [];
    this.loops = this.engines.map((engine) => this.serve(engine));
    // The loops of engines added meanwhile are waited for too.
    for (let k = 0; k < this.loops.length; k++) await this.loops[k];
    this.guests = [];
    if (this.stopping) return false;
    if (!this.done) {
      if (this.failure) throw this.failure;
      return false;
    }
    this.onProgress(this);
    return true;
  }

  // The next search to hand out: { i, deep } (deep: a deeper check), or
  // 'wait' when there is none until a search under way ends, or null when
  // there is nothing left to do. The walk's positions go first, in order;
  // the doubtful marks, most doubtful first, once every position has been
  // analysed, until none is left or the game's share is spent.
  nextSearch() {
    if (this.stopping) return null;
    const i = this.records.findIndex((r, k) => !r && !this.busy.has(k));
    if (i >= 0) return { i, deep: false };
    if (!this.walked) return 'wait';
    if (this.checked) return null;
    const checking = [...this.busy.values()].filter(Boolean).length;
    const todo = doubtful(this.input, this.records).filter((k) => !this.busy.has(k));
    if (todo.length && this.verified + checking < this.verifyLimit) return { i: todo[0], deep: true };
    if (this.busy.size) return 'wait';
    this.checked = true;
    return null;
  }

  // One engine's loop: the next search, its record, until none is left;
  // the engine leaves the walk when its analyse() fails.
  async serve(engine) {
    for (;;) {
      const next = this.nextSearch();
      if (!next) return;
      if (next === 'wait') {
        await new Promise((resolve) => this.waiting.push(resolve));
        continue;
      }
      const { i, deep } = next;
      this.busy.set(i, deep);
      let record;
      try {
        record = await this.search(engine, i, deep ? this.verify : this.budget);
      } catch (e) {
        this.busy.delete(i);
        this.failure = e;
        this.wake();
        return;
      }
      this.busy.delete(i);
      if (!record) {
        // A search stopped from outside (another search took the engine)
        // stops the review.
        if (!this.stopping) this.stop();
        this.wake();
        return;
      }
      if (deep) {
        record.verified = true;
        // A deeper search that finds less than the first (it ran out of
        // time sooner) keeps the first one's score and line.
        const old = this.records[i];
        this.records[i] = old && old.depth > record.depth ? { ...old, verified: true } : record;
      } else {
        this.records[i] = record;
      }
      this.onProgress(this);
      this.wake();
    }
  }

  // The loops that wait for a search to end look again.
  wake() {
    const waiting = this.waiting;
    this.waiting = [];
    for (const resolve of waiting) resolve();
  }

  // The record of position i searched at a budget; null when stopped.
  async search(engine, i, budget) {
    const position = this.input.positions[i];
    const result = await engine.analyse(position.fen, budget);
    // What a stopped search found is short of the budget: dropped, and
    // the position is analysed afresh when the review resumes.
    if (this.stopping || !result || result.cancelled) return null;
    if (!result.bestmove || result.bestmove === '0000') {
      throw new Error(`the engine found no move in ${position.fen}`);
    }
    return recordOf(result, position.turn, position.fen);
  }

  // Ends the walk; the searches that run are stopped and their results
  // dropped.
  stop() {
    if (!this.running) return Promise.resolve(false);
    this.stopping = true;
    for (const engine of [...this.engines, ...this.guests]) if (engine.stop) engine.stop();
    this.wake();
    return this.running;
  }

  // What to keep across a reload: the records, with the positions they
  // belong to, so that they are never given to another game.
  toJSON() {
    return {
      version: VERSION, game: fingerprint(this.input), budget: this.budget, checked: this.checked, records: this.records,
    };
  }
}

// The saved form's version: records of an older review (without the
// deeper checks, lines uncut, no scores by depth) are not taken back.
const VERSION = 3;

// The game: its first position and its moves.
function fingerprint(input) {
  return [input.positions[0].fen, ...input.moves.map((m) => m.uci)].join(' ');
}
