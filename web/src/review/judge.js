// SPDX-License-Identifier: GPL-3.0-or-later
// The judgement of a game's moves, without the page: each position's score
// turned into an expected result, each move's loss of it, the marks, the
// reason for a mistake where its line shows one, and a summary for each
// side with its accuracy. Node runs it as well.
//
// The curve is this engine's own: from White's side, a score of cp
// centipawns (held within +-1000) is worth
//
//     expected(cp) = 1 / (1 + exp(-CURVE_SLOPE * cp))
//
// of a point, CURVE_SLOPE fitted by web/tools/review/fit-curve.mjs to
// Stockfish's expected result (on lichess's curve, slope 0.00368208) of
// the same positions (docs/web.md has the fit). A mate found for a side is
// worth 1 to it, a mate against it 0.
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
//
// Positions that are dead draws by their material score 0 whatever the
// engine says, and so does a line that reaches one; a line that repeats a
// position is cut there.
import { fenOf, legalMove, positionFromFen, sanLine, whiteScore } from '../game.js';

import { CURVE } from './curve.js';

export const CURVE_SLOPE = CURVE.slope;
export const CURVE_CAP = 1000;
// lichess's curve, fitted to Stockfish's scale: the measuring scripts
// judge Stockfish's scores on it.
export const LICHESS_SLOPE = 0.00368208;

export const KINDS = [
  { kind: 'blunder', from: 0.15, glyph: '??', nag: 4, name: 'Blunder' },
  { kind: 'mistake', from: 0.10, glyph: '?', nag: 2, name: 'Mistake' },
  { kind: 'inaccuracy', from: 0.05, glyph: '?!', nag: 6, name: 'Inaccuracy' },
];
export const KIND = Object.fromEntries(KINDS.map((k) => [k.kind, k]));

// The expected result for White, 0 to 1, of a score from White's side:
// { cp } or { mate } (moves; positive when White mates, 0 with winner on
// a board where the mate has been given).
// slope: another curve's (the measuring scripts judge Stockfish on lichess's).
export function expected(score, slope = CURVE_SLOPE) {
  if (score.mate !== undefined) {
    if (score.mate === 0) return score.winner === 'white' ? 1 : 0;
    return score.mate > 0 ? 1 : 0;
  }
  const cp = Math.max(-CURVE_CAP, Math.min(CURVE_CAP, score.cp));
  return 1 / (1 + Math.exp(-slope * cp));
}

// The same for a side.
export const expectedFor = (score, color, slope = CURVE_SLOPE) => (color === 'white'
  ? expected(score, slope) : 1 - expected(score, slope));

// The mark of a loss (kept to six decimals, so that a loss on an edge is
// not moved off it by the arithmetic): a KINDS entry, or undefined.
export function classify(loss) {
  const l = Math.round(loss * 1e6) / 1e6;
  return KINDS.find((k) => l >= k.from);
}

// A position's record from the engine's analysis of it: the info words of
// its last whole iteration (score from the side to move: cp or mate) with
// its bestmove. The score is kept from White's side. Given the position's
// FEN, the line is cut where it repeats a position or reaches a dead draw,
// and a line that reaches one scores 0.
export function recordOf(result, turn, fen) {
  const best = result.bestmove || (result.pv && result.pv[0]);
  const record = {
    score: whiteScore(result, turn),
    depth: result.depth,
    best,
    pv: result.pv && result.pv.length ? result.pv : (best ? [best] : []),
  };
  if (result.scores) {
    const byDepth = {};
    for (const [d, s] of Object.entries(result.scores)) {
      const w = whiteScore(s, turn);
      if (w) byDepth[d] = w;
    }
    if (Object.keys(byDepth).length) record.byDepth = byDepth;
  }
  if (fen) settleLine(record, fen);
  return record;
}

// The score of the position after a move for its loss: the one at the
// depth the search of the position before gave the move's own reply (one
// less than its depth), where the search of the position after reached it;
// otherwise its last. So both scores of a loss look as far ahead, as they
// would in one search of the position before; a score one ply deeper or
// shallower than the other turns on the side to move at the horizon. A
// line cut at a dead draw keeps its 0.
export function afterScore(before, after) {
  if (!after.byDepth || after.cut === 'dead draw' || !before || !before.depth) return after.score;
  return after.byDepth[before.depth - 1] || after.score;
}

// The part of a FEN that makes two positions the same for repetition.
const repetitionKey = (pos) => fenOf(pos).split(' ').slice(0, 4).join(' ');

function settleLine(record, fen) {
  const start = positionFromFen(fen);
  if (start.error) return;
  const pos = start.pos;
  const seen = new Set([repetitionKey(pos)]);
  const pv = [];
  for (const uci of record.pv) {
    const move = legalMove(pos, uci);
    if (!move) break;
    pos.play(move);
    const key = repetitionKey(pos);
    if (seen.has(key)) {
      record.cut = 'repetition';
      break;
    }
    seen.add(key);
    pv.push(uci);
    if (!pos.isCheckmate() && deadDraw(pos)) {
      record.cut = 'dead draw';
      if (record.score && record.score.mate === undefined) record.score = { cp: 0 };
      break;
    }
  }
  record.pv = pv.length ? pv : record.pv.slice(0, 1);
}

// A dead draw by the material on the board: too little to mate by the
// rules, a king and a minor piece against a king and a minor piece, or
// two knights against a bare king.
export function deadDraw(pos) {
  if (pos.isInsufficientMaterial()) return true;
  const b = pos.board;
  if (b.pawn.nonEmpty() || b.rook.nonEmpty() || b.queen.nonEmpty()) return false;
  const minors = (color) => b[color].intersect(b.knight.union(b.bishop)).size();
  const knights = (color) => b[color].intersect(b.knight).size();
  const w = minors('white');
  const k = minors('black');
  if (w <= 1 && k <= 1) return true;
  return (w === 0 && k === 2 && knights('black') === 2) || (k === 0 && w === 2 && knights('white') === 2);
}

// The record of a position that ends the game, or is a dead draw by its
// material, which needs no engine.
export function terminalRecord(pos) {
  if (pos.isCheckmate()) {
    return { score: { mate: 0, winner: pos.turn === 'white' ? 'black' : 'white' }, terminal: 'checkmate', pv: [] };
  }
  if (pos.isStalemate()) return { score: { cp: 0 }, terminal: 'stalemate', pv: [] };
  if (pos.isInsufficientMaterial()) return { score: { cp: 0 }, terminal: 'insufficient material', pv: [] };
  if (deadDraw(pos)) return { score: { cp: 0 }, terminal: 'dead draw', pv: [] };
  return undefined;
}

// A game to review: the FENs of its positions, from the start to the last,
// and its moves ({ uci, san }). A draw that the board alone does not show
// (repetition, the fifty-move rule) is given as drawn: its last position is
// then not analysed but scored 0. A game that ended otherwise (won on the
// board's say-so: a resignation, a clock; or drawn by agreement) has its
// last position analysed like the others.
const DRAWN_BY_RULE = new Set(['threefold repetition', 'fifty-move rule']);

export function reviewInput(game) {
  const positions = game.positions.map((pos) => ({
    fen: fenOf(pos),
    turn: pos.turn,
    legal: legalCount(pos),
    record: terminalRecord(pos),
  }));
  const outcome = game.outcome();
  const last = positions[positions.length - 1];
  if (outcome && !last.record && !outcome.winner && DRAWN_BY_RULE.has(outcome.reason)) {
    last.record = { score: { cp: 0 }, terminal: outcome.reason, pv: [] };
  }
  return { positions, moves: game.moves.map((m) => ({ uci: m.uci, san: m.san })) };
}

function legalCount(pos) {
  let n = 0;
  for (const [, dests] of pos.allDests()) n += dests.size();
  return n;
}

// How far the game's later positions are looked at for a move's mark, in
// plies after it.
export const LATER_PLIES = 8;

// The mover's best expected result in the game's positions after its move,
// while the other side goes on playing the engine's own best replies: the
// mover can do at least that well after its move, whatever the engine's
// score of the position after it says. -Infinity when the first reply was
// not the engine's.
function laterBound(input, records, i, mover, slope) {
  let bound = -Infinity;
  for (let k = i + 1; k <= i + LATER_PLIES - 1; k += 2) {
    const rec = records[k];
    const reply = input.moves[k];
    const later = records[k + 1];
    if (!rec || !reply || !later || !rec.best || rec.best !== reply.uci) break;
    bound = Math.max(bound, expectedFor(later.score, mover, slope));
  }
  return bound;
}

// The judgement of move i (from position i to i + 1), once both positions
// have records: { ply, mover, san, uci, forced, loss, kind, best, line,
// refutation, refutationLine, reason, before, after }; undefined until then.
// kind is a KINDS entry or undefined; lines are in SAN with move numbers.
// options: slope, another curve's; later: false to leave the game's later
// positions out (the measuring scripts judge Stockfish's scores so);
// confirmed: true to give a blunder only where both positions were searched
// deeper (the review's judgement, see confirmedBlunder) and the scores one
// depth shallower make it one too (see shallowerRecord; twoDepths: false
// leaves that out, for the measuring scripts).
export function judgeMove(input, records, i, options = {}) {
  const { slope = CURVE_SLOPE, later = true, confirmed = false, twoDepths = true } = options;
  const before = records[i];
  const after = records[i + 1];
  const move = input.moves[i];
  const at = input.positions[i];
  if (!before || !after || !move) return undefined;
  const mover = at.turn;
  const forced = at.legal === 1;
  const bestPlayed = before.best === move.uci;
  const expectedBefore = expectedFor(before.score, mover, slope);
  let expectedAfter = expectedFor(afterScore(before, after), mover, slope);
  let shownLater = false;
  if (later) {
    const bound = laterBound(input, records, i, mover, slope);
    if (bound > expectedAfter) {
      expectedAfter = bound;
      shownLater = true;
    }
  }
  let loss = Math.max(0, expectedBefore - expectedAfter);
  if (forced || bestPlayed) loss = 0;
  let kind = forced ? undefined : classify(loss);
  if (confirmed && kind === KIND.blunder && !(confirmedBlunder(input, records, i)
      && (!twoDepths || blunderOneDepthShallower(input, records, i, options)))) kind = KIND.mistake;
  const j = {
    ply: i + 1, mover, san: move.san, uci: move.uci, forced, loss, kind,
    before: before.score, after: after.score,
  };
  if (shownLater) j.shownLater = true;
  if (kind) {
    const pos = positionFromFen(at.fen).pos;
    const next = positionFromFen(input.positions[i + 1].fen).pos;
    const bestLine = before.pv && before.pv.length ? before.pv : [before.best];
    j.best = before.best;
    j.bestSan = sanLine(pos, [before.best]).replace(/^\d+\.+ /, '');
    j.lineUci = bestLine;
    j.line = sanLine(pos, bestLine);
    j.beforeDepth = before.depth;
    if (after.best) {
      const answer = after.pv && after.pv.length ? after.pv : [after.best];
      j.refutation = after.best;
      j.refutationUci = answer;
      j.refutationSan = sanLine(next, [after.best]).replace(/^\d+\.+ /, '');
      j.refutationLine = sanLine(next, answer);
    }
    if (kind.kind !== 'inaccuracy') {
      const reason = reasonOf(mover, pos, move.uci, before, after);
      if (reason) j.reason = reason;
    }
  }
  return j;
}

// Whether move i's blunder stands confirmed: each of its two positions was
// searched deeper (verified), needs no engine (a mate or draw on the board),
// or has a mate found, which a deeper search does not undo. A blunder the
// deeper check has not confirmed so is marked a mistake: measured against
// Stockfish, the blunders left unchecked (the check's share of the game
// spent) were most of them sound moves or mistakes (docs/web.md).
export function confirmedBlunder(input, records, i) {
  const sure = (k) => Boolean(input.positions[k].record || records[k].verified
    || (records[k].score && records[k].score.mate !== undefined));
  return sure(i) && sure(i + 1);
}

// A position's record as its search stood one depth before its last: that
// depth's score, and the scores by depth up to it; the record itself where
// it has no such score, or its line reached a dead draw (its 0 stands).
export function shallowerRecord(r) {
  if (!r || !r.byDepth || !r.depth || r.cut === 'dead draw' || !r.byDepth[r.depth - 1]) return r;
  const byDepth = Object.fromEntries(Object.entries(r.byDepth).filter(([d]) => Number(d) < r.depth));
  return { ...r, score: r.byDepth[r.depth - 1], depth: r.depth - 1, byDepth };
}

// Whether move i is a blunder on the scores of its positions, and of the
// later ones its mark looks at, one depth shallower. A blunder that shows
// at the last depth alone is most often that depth's swing: measured
// against Stockfish, the review's blunders of one depth were most of them
// mistakes or sound moves (docs/web.md).
function blunderOneDepthShallower(input, records, i, options) {
  const shallow = records.slice();
  for (let k = i; k < Math.min(records.length, i + LATER_PLIES + 1); k++) shallow[k] = shallowerRecord(records[k]);
  const j = judgeMove(input, shallow, i, { ...options, confirmed: false });
  return Boolean(j && j.kind === KIND.blunder);
}

// Every move judged so far, in order; a move whose positions are not both
// analysed yet ends the list.
export function judgeGame(input, records, options = {}) {
  const out = [];
  for (let i = 0; i < input.moves.length; i++) {
    const j = judgeMove(input, records, i, options);
    if (!j) break;
    out.push(j);
  }
  return out;
}

// ---- why a move is bad, where its line shows it ----

const VALUE = { pawn: 1, knight: 3, bishop: 3, rook: 5, queen: 9, king: 0 };
const PIECE = new Set(['knight', 'bishop', 'rook', 'queen']);
// The plies of a line looked at for a piece won or lost; an exchange going
// on at the end is followed to its end (at most MAX_PLIES).
const REASON_PLIES = 6;
const MAX_PLIES = 12;

function material(pos, color) {
  let sum = 0;
  for (const sq of pos.board[color]) sum += VALUE[pos.board.get(sq).role];
  return sum;
}

// A line played from pos: color's material gained over its first plies
// (less what the other side gained), and the pieces taken on the way
// ({ ply, by, role, square }).
function walkLine(pos, line, color) {
  const p = pos.clone();
  const other = color === 'white' ? 'black' : 'white';
  const balance = () => material(p, color) - material(p, other);
  const start = balance();
  const taken = [];
  let ply = 0;
  for (const uci of line) {
    if (ply >= MAX_PLIES) break;
    const move = legalMove(p, uci);
    if (!move) break;
    const victim = p.board.get(move.to);
    const capture = Boolean(victim && victim.color !== p.turn);
    if (ply >= REASON_PLIES && !capture) break;
    if (capture) taken.push({ ply, by: p.turn, role: victim.role, square: uci.slice(2, 4) });
    p.play(move);
    ply++;
  }
  return { net: balance() - start, taken, plies: ply };
}

const mateFor = (score, color) => Boolean(score && score.mate !== undefined && score.mate !== 0
  && (score.mate > 0) === (color === 'white'));

// One short reason for a mistake, from its lines, or undefined when they
// show nothing so plain: "allows mate in 2" (the answer mates), "misses
// mate in 3" (the better line mated), "loses the knight on f6" (the answer
// takes it, in its first two moves, and the mover stays that much down
// where the better line does not), "misses winning the queen" (the better
// line takes it and stays that much up, the move played does not).
// pos is the position before the move, before and after the records.
export function reasonOf(mover, pos, uci, before, after) {
  const other = mover === 'white' ? 'black' : 'white';
  if (mateFor(after.score, other) && !mateFor(before.score, other)) {
    return `allows mate in ${Math.abs(after.score.mate)}`;
  }
  if (mateFor(before.score, mover) && !mateFor(after.score, mover)) {
    return `misses mate in ${Math.abs(before.score.mate)}`;
  }
  const answer = after.pv && after.pv.length ? after.pv : [];
  const bestLine = before.pv && before.pv.length ? before.pv : [];
  if (!answer.length || !bestLine.length) return undefined;
  const played = walkLine(pos, [uci, ...answer], mover);
  const better = walkLine(pos, bestLine, mover);
  const lost = played.taken.find((t) => t.by === other && (t.ply === 1 || t.ply === 3) && PIECE.has(t.role));
  if (lost) {
    const worth = VALUE[lost.role] - 1;
    if (-played.net >= worth && better.net - played.net >= worth) return `loses the ${lost.role} on ${lost.square}`;
  }
  const won = better.taken.find((t) => t.by === mover && (t.ply === 0 || t.ply === 2) && PIECE.has(t.role));
  if (won) {
    const worth = VALUE[won.role] - 1;
    if (better.net >= worth && better.net - played.net >= worth) return `misses winning the ${won.role}`;
  }
  return undefined;
}

// A move's accuracy in %, from the drop in its side's winning chances
// (its expected result, in %, before the move less after it: 100 times its
// loss), by lichess's formula:
//
//     accuracy = 103.1668 * exp(-0.04354 * drop) - 3.1669, within 0 to 100
//
// 100 for a move that loses nothing, 84 for a drop of 4 points, 64 for 10,
// 25 for 30.
export function moveAccuracy(loss) {
  const drop = Math.max(0, loss * 100);
  return Math.max(0, Math.min(100, 103.1668 * Math.exp(-0.04354 * drop) - 3.1669));
}

// For each side: { inaccuracy, mistake, blunder, moves, averageLoss,
// accuracy }, the counts of its marks, the number of its moves judged
// (forced moves left out), their average loss of expected result in
// hundredths of a point (percentage points: 4.2 means a move cost 0.042 of
// a point on average), and its accuracy: the mean of its moves' accuracies,
// in %, to a tenth.
export function summary(judgements) {
  const sides = {};
  for (const color of ['white', 'black']) {
    sides[color] = { inaccuracy: 0, mistake: 0, blunder: 0, moves: 0, averageLoss: 0, accuracy: 0 };
  }
  const total = { white: 0, black: 0 };
  const accuracy = { white: 0, black: 0 };
  for (const j of judgements) {
    if (j.forced) continue;
    const s = sides[j.mover];
    s.moves++;
    total[j.mover] += j.loss;
    accuracy[j.mover] += moveAccuracy(j.loss);
    if (j.kind) s[j.kind.kind]++;
  }
  for (const color of ['white', 'black']) {
    const s = sides[color];
    s.averageLoss = s.moves ? Math.round((total[color] / s.moves) * 1000) / 10 : 0;
    s.accuracy = s.moves ? Math.round((accuracy[color] / s.moves) * 10) / 10 : 0;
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
