// SPDX-License-Identifier: GPL-3.0-or-later
// The walk of a review through a game, without the page: each position
// analysed in turn at a fixed budget, from the first to the last, so that
// the moves are judged in order as it goes; it can be stopped and resumed,
// and what it has found saved and given back.
//
//     const review = new Review(reviewInput(game), {
//       analyse: (fen) => ...,      // Promise of { cp | mate, depth, bestmove, pv }
//                                   // (score from the side to move), or
//                                   // { cancelled: true } when it was stopped
//       stopAnalysis: () => ...,    // ends the analysis that runs (optional)
//       onProgress: (review) => ..., // after each position
//     });
//     await review.run();           // resolves when done or stopped
//     review.stop();
//     const saved = review.toJSON(); new Review(input, { ..., saved });
import { judgeGame, recordOf, summary } from './judge.js';

// The budget: depth 11, or 1 s when a position takes longer. An 80-ply game
// takes a minute or less (docs/web.md has the figures).
export const BUDGET = { depth: 11, movetime: 1000 };
export const budgetWords = (budget = BUDGET) => `depth ${budget.depth} movetime ${budget.movetime}`;

export class Review {
  constructor(input, { analyse, stopAnalysis = () => {}, onProgress = () => {}, saved, budget = BUDGET }) {
    this.input = input;
    this.analyse = analyse;
    this.stopAnalysis = stopAnalysis;
    this.onProgress = onProgress;
    this.budget = budget;
    const n = input.positions.length;
    // One record for each position, null until it has been analysed.
    this.records = input.positions.map((p) => p.record || null);
    if (saved && Array.isArray(saved.records) && saved.records.length === n
        && saved.game === fingerprint(input)) {
      saved.records.forEach((r, i) => {
        if (r && !this.records[i]) this.records[i] = r;
      });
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

  get done() {
    return this.records.every(Boolean);
  }

  // The moves judged so far, in order, and the sides' summaries.
  judgements() {
    return judgeGame(this.input, this.records);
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
      const position = this.input.positions[i];
      const result = await this.analyse(position.fen);
      // What a stopped search found is short of the budget: dropped, and
      // the position is analysed afresh when the review resumes.
      if (this.stopping || !result || result.cancelled) return false;
      if (!result.bestmove || result.bestmove === '0000') {
        throw new Error(`the engine found no move in ${position.fen}`);
      }
      this.records[i] = recordOf(result, position.turn);
      this.onProgress(this);
    }
    return true;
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
    return { game: fingerprint(this.input), budget: this.budget, records: this.records };
  }
}

// The game: its first position and its moves.
function fingerprint(input) {
  return [input.positions[0].fen, ...input.moves.map((m) => m.uci)].join(' ');
}
