// SPDX-License-Identifier: GPL-3.0-or-later
// The judgement of a game's moves, without the page: each position's score
// turned into an expected result, each move's loss of it, the marks and a
// summary for each side. Node runs it as well.
//
// The curve is the one lichess uses: from White's side, a score of cp
// centipawns (held within +-1000) is worth
//
//     expected(cp) = 1 / (1 + exp(-0.00368208 * cp))
//
// of a point: 0.5 when level, 0.59 a pawn up, 0.86 five pawns up. A mate
// found for a side is worth 1 to it, a mate against it 0. So 200 centipawns
// lost at +5 costs 0.11 of a point, at 0.00 it costs 0.18.
//
// A move's loss is its side's expected result before it less that after it
// (never below 0), and its mark, by the loss:
//
//     0.05 or more   inaccuracy  ?!  $6
//     0.10 or more   mistake     ?   $2
//     0.15 or more   blunder     ??  $4
//
// (lichess's 0.1, 0.2 and 0.3 on its scale of winning chances, -1 to 1.)
// The only legal move is not judged, nor is the engine's own best move
// (its score after the move may differ from the one before by the depth
// alone, and there is no better move to show).
import { fenOf, positionFromFen, sanLine, whiteScore } from '../game.js';

export const CURVE_SLOPE = 0.00368208;
export const CURVE_CAP = 1000;

export const KINDS = [
  { kind: 'blunder', from: 0.15, glyph: '??', nag: 4, name: 'Blunder' },
  { kind: 'mistake', from: 0.10, glyph: '?', nag: 2, name: 'Mistake' },
  { kind: 'inaccuracy', from: 0.05, glyph: '?!', nag: 6, name: 'Inaccuracy' },
];
export const KIND = Object.fromEntries(KINDS.map((k) => [k.kind, k]));

// The expected result for White, 0 to 1, of a score from White's side:
// { cp } or { mate } (moves; positive when White mates, 0 with winner on
// a board where the mate has been given).
export function expected(score) {
  if (score.mate !== undefined) {
    if (score.mate === 0) return score.winner === 'white' ? 1 : 0;
    return score.mate > 0 ? 1 : 0;
  }
  const cp = Math.max(-CURVE_CAP, Math.min(CURVE_CAP, score.cp));
  return 1 / (1 + Math.exp(-CURVE_SLOPE * cp));
}

// The same for a side.
export const expectedFor = (score, color) => (color === 'white' ? expected(score) : 1 - expected(score));

// The mark of a loss (kept to six decimals, so that a loss on an edge is
// not moved off it by the arithmetic): a KINDS entry, or undefined.
export function classify(loss) {
  const l = Math.round(loss * 1e6) / 1e6;
  return KINDS.find((k) => l >= k.from);
}

// A position's record from the engine's analysis of it: the info words of
// its last whole iteration (score from the side to move: cp or mate) with
// its bestmove. The score is kept from White's side.
export function recordOf(result, turn) {
  return {
    score: whiteScore(result, turn),
    depth: result.depth,
    best: result.bestmove,
    pv: result.pv || [],
  };
}

// The record of a position that ends the game, which needs no engine.
export function terminalRecord(pos) {
  if (pos.isCheckmate()) {
    return { score: { mate: 0, winner: pos.turn === 'white' ? 'black' : 'white' }, terminal: 'checkmate', pv: [] };
  }
  if (pos.isStalemate()) return { score: { cp: 0 }, terminal: 'stalemate', pv: [] };
  if (pos.isInsufficientMaterial()) return { score: { cp: 0 }, terminal: 'insufficient material', pv: [] };
  return undefined;
}

// A game to review: the FENs of its positions, from the start to the last,
// and its moves ({ uci, san }). A draw that the board alone does not show
// (repetition, the fifty-move rule) is given as drawn: its last position is
// then not analysed but scored 0.
export function reviewInput(game) {
  const positions = game.positions.map((pos) => ({
    fen: fenOf(pos),
    turn: pos.turn,
    legal: legalCount(pos),
    record: terminalRecord(pos),
  }));
  const outcome = game.outcome();
  const last = positions[positions.length - 1];
  if (outcome && !last.record && !outcome.winner && !/time/.test(outcome.reason)) {
    last.record = { score: { cp: 0 }, terminal: outcome.reason, pv: [] };
  }
  return { positions, moves: game.moves.map((m) => ({ uci: m.uci, san: m.san })) };
}

function legalCount(pos) {
  let n = 0;
  for (const [, dests] of pos.allDests()) n += dests.size();
  return n;
}

// The judgement of move i (from position i to i + 1), once both positions
// have records: { ply, mover, san, uci, forced, loss, kind, best, line,
// refutation, refutationLine, before, after }; undefined until then. kind
// is a KINDS entry or undefined; lines are in SAN with move numbers.
export function judgeMove(input, records, i) {
  const before = records[i];
  const after = records[i + 1];
  const move = input.moves[i];
  const at = input.positions[i];
  if (!before || !after || !move) return undefined;
  const mover = at.turn;
  const forced = at.legal === 1;
  const bestPlayed = before.best === move.uci;
  let loss = Math.max(0, expectedFor(before.score, mover) - expectedFor(after.score, mover));
  if (forced || bestPlayed) loss = 0;
  const kind = forced ? undefined : classify(loss);
  const j = {
    ply: i + 1, mover, san: move.san, uci: move.uci, forced, loss, kind,
    before: before.score, after: after.score,
  };
  if (kind) {
    const pos = positionFromFen(at.fen).pos;
    const next = positionFromFen(input.positions[i + 1].fen).pos;
    j.best = before.best;
    j.bestSan = sanLine(pos, [before.best]).replace(/^\d+\.+ /, '');
    j.lineUci = before.pv && before.pv.length ? before.pv : [before.best];
    j.line = sanLine(pos, j.lineUci);
    j.beforeDepth = before.depth;
    if (after.best) {
      j.refutation = after.best;
      j.refutationSan = sanLine(next, [after.best]).replace(/^\d+\.+ /, '');
      j.refutationLine = sanLine(next, after.pv && after.pv.length ? after.pv : [after.best]);
    }
  }
  return j;
}

// Every move judged so far, in order; a move whose positions are not both
// analysed yet ends the list.
export function judgeGame(input, records) {
  const out = [];
  for (let i = 0; i < input.moves.length; i++) {
    const j = judgeMove(input, records, i);
    if (!j) break;
    out.push(j);
  }
  return out;
}

// For each side: { inaccuracy, mistake, blunder, moves, averageLoss }, the
// counts of its marks, the number of its moves judged (forced moves left
// out) and their average loss of expected result, in hundredths of a point
// (percentage points: 4.2 means a move cost 0.042 of a point on average).
export function summary(judgements) {
  const sides = {};
  for (const color of ['white', 'black']) {
    sides[color] = { inaccuracy: 0, mistake: 0, blunder: 0, moves: 0, averageLoss: 0 };
  }
  const total = { white: 0, black: 0 };
  for (const j of judgements) {
    if (j.forced) continue;
    const s = sides[j.mover];
    s.moves++;
    total[j.mover] += j.loss;
    if (j.kind) s[j.kind.kind]++;
  }
  for (const color of ['white', 'black']) {
    const s = sides[color];
    s.averageLoss = s.moves ? Math.round((total[color] / s.moves) * 1000) / 10 : 0;
  }
  return sides;
}

// The next (or, with step -1, the previous) marked move after ply, for the
// step-to-the-next-mistake buttons; of one side only when color is given.
export function nextMarked(judgements, ply, step = 1, color = undefined) {
  const marked = judgements.filter((j) => j.kind && (!color || j.mover === color));
  if (step > 0) return marked.find((j) => j.ply > ply);
  return marked.reverse().find((j) => j.ply < ply);
}
