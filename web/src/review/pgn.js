// SPDX-License-Identifier: GPL-3.0-or-later
// A review in the game's PGN, as other programs read one: each judged move
// gets the score after it as an [%eval] comment (pawns from White's side,
// or #N for a mate, with the depth), the one evaluation of its comment
// (the game's own "+0.35/12" of the engine's move is dropped for it), a
// marked move its NAG ($6 ?!, $2 ?, $4 ??), a word on it with the better
// move drawn as a green [%cal] arrow, and the better line as a variation
// beside it. A game played on a clock gets each move's time left as
// [%clk].
import { ChildNode, makeComment, makePgn, parseComment, parsePgn, startingPosition } from 'chessops/pgn';
import { makeSanAndPlay, parseSan } from 'chessops/san';
import { parseUci } from 'chessops/util';
import { legalMove, uciOf } from '../game.js';
import { KINDS } from './judge.js';

const QUALITY_NAGS = new Set([1, 2, 3, 4, 5, 6]);

// The evaluation of a score from White's side, as chessops writes it.
export function evaluationOf(score, depth) {
  if (!score || score.mate === 0) return undefined;
  if (score.mate !== undefined) return { mate: score.mate, depth };
  return { pawns: score.cp / 100, depth };
}

// The PGN text of a game (the page's own export, or an opened file) with
// the review added to its main line; its headers, comments and variations
// are kept. input, records and judgements as in judge.js.
export function reviewPgn(pgnText, input, records, judgements) {
  const [game] = parsePgn(pgnText);
  if (!game) throw new Error('no game in the PGN');
  const start = startingPosition(game.headers);
  if (start.isErr) throw new Error('the PGN\'s starting position cannot be played');
  const pos = start.value;
  let parent = game.moves;
  for (const j of judgements) {
    const node = parent.children[0];
    if (!node) break;
    const move = parseSan(pos, node.data.san);
    const played = input.moves[j.ply - 1];
    // The main line is the game reviewed, move for move, or it ends here.
    if (!move || !played || !legalMove(pos, played.uci) || !sameMove(move, legalMove(pos, played.uci))) break;
    annotate(parent, node, pos, j, records[j.ply]);
    pos.play(move);
    parent = node;
  }
  return makePgn(game);
}

// The PGN text of a game with each move's time left as [%clk], as far as
// its main line is the game played on the clock: clocks = { moves (UCI),
// ms (the milliseconds left to the mover after each) }.
export function clockPgn(pgnText, clocks) {
  if (!clocks || !clocks.ms.length) return pgnText;
  const [game] = parsePgn(pgnText);
  if (!game) return pgnText;
  const start = startingPosition(game.headers);
  if (start.isErr) return pgnText;
  const pos = start.value;
  let i = 0;
  for (const node of game.moves.mainlineNodes()) {
    const move = parseSan(pos, node.data.san);
    if (!move || i >= clocks.ms.length || uciOf(pos, move) !== clocks.moves[i]) break;
    setClock(node.data, clocks.ms[i++]);
    pos.play(move);
  }
  return i ? makePgn(game) : pgnText;
}

// The time left on a move's comment: into its first comment that has an
// evaluation or a clock, or a comment of its own.
function setClock(data, ms) {
  if (typeof ms !== 'number') return;
  const clock = Math.max(0, Math.round(ms / 1000));
  const comments = (data.comments || []).map((c) => {
    const parsed = parseComment(c);
    return parsed.clock !== undefined ? makeComment({ ...parsed, clock: undefined }) : c;
  }).filter((c) => c.trim());
  const k = comments.findIndex((c) => parseComment(c).evaluation || ENGINE_SCORE.test(c.trim()));
  if (k >= 0) comments[k] = makeComment({ ...parseComment(comments[k]), clock });
  else comments.push(makeComment({ clock }));
  data.comments = comments;
}

function sameMove(a, b) {
  return a.from === b.from && a.to === b.to && a.promotion === b.promotion;
}

function annotate(parent, node, pos, j, after) {
  const data = node.data;
  const comments = (data.comments || []).map(withoutReview).filter(Boolean);
  const evaluation = evaluationOf(after && after.score, after && after.depth);
  let text;
  let shapes = [];
  if (j.kind) {
    data.nags = [...(data.nags || []).filter((n) => !QUALITY_NAGS.has(n)), j.kind.nag];
    text = `${j.kind.name}${j.reason ? `: ${j.reason}` : ''}. ${j.bestSan} was best.`;
    const best = parseUci(j.best);
    if (best && 'from' in best) shapes = [{ color: 'green', from: best.from, to: best.to }];
    addVariation(parent, pos, j);
  }
  if (text || evaluation) comments.push(makeComment({ text, shapes, evaluation }));
  data.comments = comments;
}

// A comment without its [%eval] and a review's word on the move, which the
// review writes afresh, and without the engine's own score of its move in
// the game ("+0.35/12", "-M3/14"); '' when nothing else was in it.
const VERDICT = new RegExp(`^(${KINDS.map((k) => k.name).join('|')})(: [a-z0-9 ]+)?\\. \\S+ was best\\.$`);
const ENGINE_SCORE = /^[+-]?(\d+\.\d\d|M\d+)\/\d+$/;

function withoutReview(comment) {
  if (ENGINE_SCORE.test(comment.trim())) return '';
  const c = parseComment(comment);
  const ours = VERDICT.test(c.text);
  if (!c.evaluation && !ours) return comment;
  const shapes = ours ? c.shapes.filter((s) => s.color !== 'green') : c.shapes;
  return makeComment({ ...c, shapes, evaluation: undefined, text: ours || !c.text ? undefined : c.text });
}

// The better line, as a variation beside the move played (unless the PGN
// has one that starts with that move already).
function addVariation(parent, pos, j) {
  const line = j.lineUci || [];
  const p = pos.clone();
  const nodes = [];
  for (const uci of line) {
    const move = legalMove(p, uci);
    if (!move) break;
    nodes.push(new ChildNode({ san: makeSanAndPlay(p, move) }));
  }
  if (!nodes.length) return;
  if (parent.children.some((c) => c.data.san.replace(/[+#]/g, '') === nodes[0].data.san.replace(/[+#]/g, ''))) return;
  const evaluation = evaluationOf(j.before, j.beforeDepth);
  if (evaluation) nodes[nodes.length - 1].data.comments = [makeComment({ evaluation })];
  for (let k = 0; k + 1 < nodes.length; k++) nodes[k].children.push(nodes[k + 1]);
  parent.children.push(nodes[0]);
}
