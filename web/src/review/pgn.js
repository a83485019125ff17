// SPDX-License-Identifier: GPL-3.0-or-later
// A review in the game's PGN, as other programs read one: each judged move
// gets the score after it as an [%eval] comment (pawns from White's side,
// or #N for a mate, with the depth), a marked move its NAG ($6 ?!, $2 ?,
// $4 ??), a word on it with the better move drawn as a green [%cal] arrow,
// and the better line as a variation beside it.
import { ChildNode, makeComment, makePgn, parseComment, parsePgn, startingPosition } from 'chessops/pgn';
import { makeSanAndPlay, parseSan } from 'chessops/san';
import { parseUci } from 'chessops/util';
import { legalMove } from '../game.js';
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

function sameMove(a, b) {
  return a.from === b.from && a.to === b.to && a.promotion === b.promotion;
}

function annotate(parent, node, pos, j, after) {
  const data = node.data;
  const comments = (data.comments || []).map(withoutReview).filter(Boolean);
  const evaluation = j.forced ? undefined : evaluationOf(after && after.score, after && after.depth);
  let text;
  let shapes = [];
  if (j.kind) {
    data.nags = [...(data.nags || []).filter((n) => !QUALITY_NAGS.has(n)), j.kind.nag];
    text = `${j.kind.name}. ${j.bestSan} was best.`;
    const best = parseUci(j.best);
    if (best && 'from' in best) shapes = [{ color: 'green', from: best.from, to: best.to }];
    addVariation(parent, pos, j);
  }
  if (text || evaluation) comments.push(makeComment({ text, shapes, evaluation }));
  data.comments = comments;
}

// A comment without its [%eval] and a review's word on the move, which the
// review writes afresh; '' when nothing else was in it.
const VERDICT = new RegExp(`^(${KINDS.map((k) => k.name).join('|')})\\. \\S+ was best\\.$`);

function withoutReview(comment) {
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
