// SPDX-License-Identifier: GPL-3.0-or-later
// Practice from a review's mistakes, without the page: the marked moves of
// a reviewed game made into exercises, an answer judged by its loss, the
// order in which the exercises of many games come back (those missed
// before sooner), and the bounded lists the page keeps.
import { expectedFor, KIND } from './judge.js';

// The most reviewed games whose mistakes are kept, and games played.
export const KEEP_GAMES = 50;

// An exercise for each marked move of a side (both when sides is
// ['white', 'black']): the position before it, the move played, the
// engine's better move and line, the score before it.
// { key, fen, mover, ply, played, playedSan, best, bestSan, line, before,
//   kind, verified }.
export function exercisesOf(input, records, judgements, sides) {
  const out = [];
  for (const j of judgements) {
    if (!j.kind || !sides.includes(j.mover) || !j.best) continue;
    const at = input.positions[j.ply - 1];
    out.push({
      key: `${at.fen}|${j.uci}`,
      fen: at.fen,
      mover: j.mover,
      ply: j.ply,
      played: j.uci,
      playedSan: j.san,
      best: j.best,
      bestSan: j.bestSan,
      line: j.line,
      before: records[j.ply - 1].score,
      kind: j.kind.kind,
      verified: Boolean(records[j.ply - 1].verified),
    });
  }
  return out;
}

// An answer to an exercise, with the record of the position after it (the
// engine's, or terminalRecord's): { loss, accepted }. A move is accepted
// when it loses less than an inaccuracy's mark from the score before the
// mistake; the better move itself always is, the move played never.
export function judgeAnswer(exercise, uci, after) {
  if (uci === exercise.best) return { loss: 0, accepted: true };
  if (uci === exercise.played) return { loss: undefined, accepted: false };
  const loss = Math.max(0, expectedFor(exercise.before, exercise.mover) - expectedFor(after.score, exercise.mover));
  return { loss, accepted: Math.round(loss * 1e6) / 1e6 < KIND.inaccuracy.from };
}

// The exercises of many games in the order practice takes them: first
// those missed the last time they were tried (the latest miss first), then
// those never tried (newest game first, in the game's order), then those
// solved, the longest since first. results: key -> { tries, solved,
// missed, last } (last: a counter that grows with every answer).
export function practiceOrder(exercises, results) {
  const group = (e) => {
    const r = results[e.key];
    if (!r || !r.tries) return 1;
    return r.lastMissed ? 0 : 2;
  };
  return exercises.map((e, i) => ({ e, i })).sort((a, b) => {
    const ga = group(a.e);
    const gb = group(b.e);
    if (ga !== gb) return ga - gb;
    const ra = results[a.e.key];
    const rb = results[b.e.key];
    if (ga === 0) return rb.last - ra.last || a.i - b.i;
    if (ga === 2) return ra.last - rb.last || a.i - b.i;
    return a.i - b.i;
  }).map(({ e }) => e);
}

// The result of an answer added to results (a new object).
export function recordAnswer(results, key, accepted) {
  const last = Math.max(0, ...Object.values(results).map((r) => r.last || 0)) + 1;
  const old = results[key] || { tries: 0, solved: 0, missed: 0 };
  return {
    ...results,
    [key]: {
      tries: old.tries + 1,
      solved: old.solved + (accepted ? 1 : 0),
      missed: old.missed + (accepted ? 0 : 1),
      lastMissed: !accepted,
      last,
    },
  };
}

// A list with an entry put first in place of the one of the same key,
// at most KEEP_GAMES long.
export function keepFirst(list, entry, max = KEEP_GAMES) {
  return [entry, ...list.filter((e) => e.key !== entry.key)].slice(0, max);
}
