// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a review through a game, without the page: each position
// analysed in turn at a fixed budget, from the first to the last, so that
// the moves are judged in order as it goes; then the moves whose marks are
// in doubt checked by a deeper search of the positions before and after
// them. It can be stopped and resumed, and what it has found saved and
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
    analyse, stopAnalysis = () => {}, onProgress = () => {}, saved, budget = BUDGET, verify = VERIFY,
    verifyMax = VERIFY_MAX,
  }) {
    this.input = input;
    this.verify = verify;
    this.verifyMax = verifyMax;
    this.analyse = analyse;
    this.stopAnalysis = stopAnalysis;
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

  async walk() {
    for (let i = 0; i < this.records.length; i++) {
      if (this.stopping) return false;
      if (this.records[i]) continue;
      const record = await this.search(i, this.budget);
      if (!record) return false;
      this.records[i] = record;
      this.onProgress(this);
    }
    // The doubtful marks, searched deeper, a few at a time, until none is
    // left or the game's share is spent.
    while (!this.checked) {
      const todo = doubtful(this.input, this.records);
      if (!todo.length || this.verified >= this.verifyLimit) {
        this.checked = true;
        break;
      }
      if (this.stopping) return false;
      const i = todo[0];
      const record = await this.search(i, this.verify);
      if (!record) return false;
      record.verified = true;
      // A deeper search that finds less than the first (it ran out of time
      // sooner) keeps the first one's score and line.
      const old = this.records[i];
      this.records[i] = old && old.depth > record.depth ? { ...old, verified: true } : record;
      this.onProgress(this);
    }
    this.onProgress(this);
    return true;
  }

  // The record of position i searched at a budget; null when stopped.
  async search(i, budget) {
    const position = this.input.positions[i];
    const result = await this.analyse(position.fen, budget);
    // What a stopped search found is short of the budget: dropped, and
    // the position is analysed afresh when the review resumes.
    if (this.stopping || !result || result.cancelled) return null;
    if (!result.bestmove || result.bestmove === '0000') {
      throw new Error(`the engine found no move in ${position.fen}`);
    }
    return recordOf(result, position.turn, position.fen);
  }

  // Ends the walk; the search that runs is stopped and its result dropped.
  stop() {
    if (!this.running) return Promise.resolve(false);
    this.stopping = true;
    this.stopAnalysis();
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
