// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis's moves as a tree: a main line and, from any position, side
// lines (variations), as a PGN holds them. No DOM: Node runs it too.
//
//     const tree = new MoveTree(fen?, headers?);
//     const node = tree.play(tree.root, 'e2e4');   // the child, new or found
//     tree.mainline();                              // the nodes of the main line
//     tree.promote(node); tree.makeMainline(node); tree.remove(node);
//     tree.pgn();                                   // with the side lines
//
// A node is { id, parent, children, ply, pos, uci, san, comments,
// startingComments, nags, score?, depth?, clock?, eval?, shapes? }: score
// and depth are this engine's, clock (ms left after the move), eval ({ score,
// depth? }) and shapes ([{ orig, dest?, brush }]) what an opened PGN said
// ([%clk], [%eval], [%csl] and [%cal]); pos is the position after its
// move (the root's: the start), ply counts from the root, children[0] goes
// on its line and the other children are side lines starting there. ids are
// unique in the tree and stay with their node when lines move.
import { makeComment, makePgn } from 'chessops/pgn';
import { makeSan } from 'chessops/san';
import {
  Game, INITIAL_FEN, MAX_PLIES, fenOf, legalMove, positionFromFen, scoreShort, wrap,
} from './game.js';
import {
  array, integer, isObject, number, object, optional, refuse, score as checkScore, string, uci as checkUci,
} from './checks.js';
import { moveUci } from './keymove.js';

export class MoveTree {
  // headers: a Map of the PGN's tags, kept for the export (Result is
  // written from the main line's end when it has one).
  constructor(startFen = INITIAL_FEN, headers = new Map()) {
    const start = positionFromFen(startFen);
    if (start.error) throw new Error(start.error);
    this.startFen = fenOf(start.pos);
    this.headers = new Map(headers);
    this.comments = []; // the game's comments before its first move
    this.nextId = 1;
    this.root = this.node(null, start.pos, {});
    this.byId = new Map([[this.root.id, this.root]]);
  }

  node(parent, pos, fields) {
    return {
      id: this.nextId++,
      parent,
      children: [],
      ply: parent ? parent.ply + 1 : 0,
      pos,
      uci: undefined,
      san: undefined,
      comments: [],
      startingComments: [],
      nags: [],
      ...fields,
    };
  }

  get(id) {
    return this.byId.get(Number(id));
  }

  // The move uci (legal in node's position) from node: its child that has
  // it already, else a new child, last among the side lines. undefined for
  // a move that is not legal there. extra: { score, depth, comments, ... }.
  play(node, uci, extra = {}) {
    const move = legalMove(node.pos, uci);
    if (!move) return undefined;
    const norm = moveUci(node.pos, move);
    const known = node.children.find((c) => c.uci === norm);
    if (known) return known;
    const pos = node.pos.clone();
    const san = makeSan(node.pos, move);
    pos.play(move);
    const child = this.node(node, pos, { uci: norm, san, ...extra });
    node.children.push(child);
    this.byId.set(child.id, child);
    return child;
  }

  // A line of UCI moves from node, as far as its moves are legal; the last
  // node reached (node itself when the first move is not legal).
  playLine(node, ucis) {
    let at = node;
    for (const uci of ucis) {
      const next = this.play(at, uci);
      if (!next) break;
      at = next;
    }
    return at;
  }

  // The nodes from the root to node, the root first.
  path(node) {
    const out = [];
    for (let n = node; n; n = n.parent) out.push(n);
    return out.reverse();
  }

  // The nodes after node along the first children: node's line on to its end.
  line(node) {
    const out = [];
    for (let n = node.children[0]; n; n = n.children[0]) out.push(n);
    return out;
  }

  mainline() {
    return this.line(this.root);
  }

  isMainline(node) {
    for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return false;
    return true;
  }

  // The last node of node's line.
  end(node) {
    let n = node;
    while (n.children.length) n = n.children[0];
    return n;
  }

  // The node where node's side line leaves its parent's line: the nearest
  // of node and its ancestors that is not a first child; undefined on the
  // main line.
  branch(node) {
    for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return n;
    return undefined;
  }

  // Promotes node's side line one step: it takes the place of the line it
  // leaves, which becomes its first side line. false on the main line.
  promote(node) {
    const b = this.branch(node);
    if (!b) return false;
    const siblings = b.parent.children;
    siblings.splice(siblings.indexOf(b), 1);
    siblings.unshift(b);
    return true;
  }

  // Promotes node's line until it is the main line.
  makeMainline(node) {
    while (this.promote(node));
  }

  // Deletes node and everything after it; returns its parent. The root
  // cannot go (undefined).
  remove(node) {
    if (!node.parent) return undefined;
    const siblings = node.parent.children;
    siblings.splice(siblings.indexOf(node), 1);
    for (const n of this.below(node)) this.byId.delete(n.id);
    return node.parent;
  }

  // node and every node after it, in any line: depth first, each node
  // before its children, the first child first. No recursion: a line may
  // be tens of thousands of moves long.
  below(node) {
    const out = [];
    const stack = [node];
    while (stack.length) {
      const n = stack.pop();
      out.push(n);
      for (let i = n.children.length - 1; i >= 0; i--) stack.push(n.children[i]);
    }
    return out;
  }

  // How the game stands at node: { result, winner?, reason } as
  // Game.outcome() says it (repetitions counted along node's path), or null.
  outcome(node) {
    const game = new Game(this.startFen);
    game.positions = this.path(node).map((n) => n.pos);
    game.moves = game.positions.slice(1).map(() => ({}));
    return game.outcome();
  }

  // The child index of each node on the way from the root to node: the
  // address of a node that the same tree (or its copy) reads back with at().
  indices(node) {
    return this.path(node).slice(1).map((n) => n.parent.children.indexOf(n));
  }

  at(indices) {
    let n = this.root;
    for (const i of indices) {
      n = n.children[i];
      if (!n) return undefined;
    }
    return n;
  }

  // The PGN: tags, the game's comments, the moves with the side lines in
  // parentheses, each move's comments, marks ($1 for !, ...) and the
  // engine's score as "{+0.35/12}", wrapped at 80 columns. The Seven Tag
  // Roster comes first ("?" for what is not known, Round "-"); the Result
  // tag is the main line's end when the game ends there (with Termination
  // "normal"), else the tag the tree was given, else "*".
  pgn(extraHeaders = {}) {
    const headers = new Map([['Event', '?'], ['Site', '?'], ['Date', '????.??.??'], ['Round', '-'],
      ['White', '?'], ['Black', '?']]);
    for (const [k, v] of this.headers) headers.set(k, v);
    for (const [k, v] of Object.entries(extraHeaders)) headers.set(k, v);
    const outcome = this.outcome(this.end(this.root));
    headers.set('Result', outcome ? outcome.result : (this.headers.get('Result') || '*'));
    // The standard value for a game that ended by the rules.
    if (outcome && !headers.has('Termination')) headers.set('Termination', 'normal');
    if (this.startFen !== INITIAL_FEN) {
      headers.set('SetUp', '1');
      headers.set('FEN', this.startFen);
    } else {
      headers.delete('SetUp');
      headers.delete('FEN');
    }
    // chessops' tree of the moves, built from the root down without
    // recursion.
    const moves = { children: [] };
    const made = new Map([[this.root, moves]]);
    for (const n of this.below(this.root).slice(1)) {
      const comments = [...n.comments];
      if (n.score) comments.push(`${scoreShort(n.score)}/${n.depth}`);
      const marks = pgnMarks(n);
      if (marks) comments.push(marks);
      const child = {
        data: { san: n.san, comments, startingComments: n.startingComments, nags: n.nags },
        children: [],
      };
      made.get(n.parent).children.push(child);
      made.set(n, child);
    }
    const text = makePgn({ headers, comments: this.comments, moves });
    const cut = text.indexOf('\n\n');
    const head = text.slice(0, cut);
    return `${head}\n\n${wrapMovetext(text.slice(cut + 2).trim(), 79)}\n`;
  }

  // Saved as plain data (JSON), the ids aside; fromJSON gives it back. The
  // nodes are one flat list, depth first, each with its move and what it
  // carries; a node's parent is the entry before it unless it says
  // `parent`: the index of its parent's entry, or -1 for the root. (A
  // nested record would be as deep as the game is long, more than
  // JSON.stringify and JSON.parse take.)
  toJSON() {
    const nodes = [];
    const index = new Map([[this.root, -1]]);
    for (const n of this.below(this.root).slice(1)) {
      const out = { uci: n.uci };
      const p = index.get(n.parent);
      if (p !== nodes.length - 1) out.parent = p;
      for (const k of ['comments', 'startingComments', 'nags', 'shapes']) if (n[k] && n[k].length) out[k] = n[k];
      if (n.score) {
        out.score = n.score;
        out.depth = n.depth;
      }
      if (n.clock !== undefined) out.clock = n.clock;
      if (n.eval) out.eval = n.eval;
      index.set(n, nodes.length);
      nodes.push(out);
    }
    return {
      startFen: this.startFen,
      headers: [...this.headers],
      comments: this.comments,
      nodes,
    };
  }

  // A tree saved by toJSON, every field checked: throws (a Refused of
  // checks.js, in words) when one is not what toJSON writes or a move does
  // not replay. Reads the nested record of earlier versions of the page too.
  static fromJSON(data) {
    object(data, 'the analysis');
    const fen = optional(data.startFen, (v) => string(v, 200, 'its start position'), INITIAL_FEN);
    const start = positionFromFen(fen);
    if (start.error) refuse(`its start position cannot be played: ${start.error.replace(/^This FEN cannot be played: |\.$/g, '')}`);
    const headers = optional(data.headers, (h) => array(h, MAX_TAGS, 'its tags'), []).map((pair, i) => {
      array(pair, 2, `its tag ${i + 1}`);
      return [string(pair[0], 100, `its tag ${i + 1}'s name`), string(pair[1], MAX_TEXT, `its tag ${i + 1}'s value`)];
    });
    const tree = new MoveTree(fen, new Map(headers));
    tree.comments = texts(data.comments, 'its comments');
    const entries = data.nodes !== undefined ? array(data.nodes, MAX_NODES, 'its moves') : nestedEntries(data.children);
    const made = [];
    entries.forEach((d, i) => {
      const what = `its move ${i + 1}`;
      object(d, what);
      const p = d.parent === undefined ? i - 1 : integer(d.parent, -1, i - 1, `${what}'s place`);
      const parent = p < 0 ? tree.root : made[p];
      const extra = readNodeFields(d, what);
      const before = parent.children.length;
      const child = tree.play(parent, checkUci(d.uci, what), extra);
      if (!child) refuse(`${what}, ${d.uci}, is not legal there`);
      if (parent.children.length === before) refuse(`${what}, ${d.uci}, is there twice`);
      made.push(child);
    });
    return tree;
  }

  // A game of the page as a tree: its moves the main line, with their
  // scores.
  static fromGame(game) {
    const tree = new MoveTree(game.startFen);
    let n = tree.root;
    for (const m of game.moves) {
      const { uci, san, ...extra } = m;
      n = tree.play(n, uci, extra);
    }
    return tree;
  }
}

// Breaks the movetext at spaces outside comments, so that a comment's text
// is as it was.
function wrapMovetext(text, width) {
  const words = [];
  let depth = 0;
  let word = '';
  for (const c of text) {
    if (c === '{') depth++;
    if (c === '}') depth = Math.max(0, depth - 1);
    if (c === ' ' && !depth) {
      if (word) words.push(word);
      word = '';
    } else word += c;
  }
  if (word) words.push(word);
  return wrap(words, width);
}

// The most nodes a saved tree may have, tags, and characters in a text.
const MAX_NODES = 2 * MAX_PLIES;
const MAX_TAGS = 1000;
const MAX_TEXT = 20000;

const texts = (v, what) => optional(v, (list) => array(list, MAX_TAGS, what), [])
  .map((t, i) => string(t, MAX_TEXT, `${what}' entry ${i + 1}`));

const BRUSHES = ['green', 'red', 'yellow', 'blue'];
const square = (v, what) => {
  if (typeof v !== 'string' || !/^[a-h][1-8]$/.test(v)) refuse(`${what} is not a square`);
  return v;
};

// The fields a saved node carries besides its move, checked.
function readNodeFields(d, what) {
  const out = {
    comments: texts(d.comments, `${what}'s comments`),
    startingComments: texts(d.startingComments, `${what}'s comments`),
    nags: optional(d.nags, (l) => array(l, 20, `${what}'s marks`), []).map((g) => integer(g, 0, 255, `${what}'s mark`)),
  };
  if (d.score !== undefined && d.score !== null) {
    out.score = checkScore(d.score, `${what}'s score`);
    out.depth = integer(d.depth, 0, 1000, `${what}'s depth`);
  }
  if (d.clock !== undefined) out.clock = number(d.clock, 0, 1e9, `${what}'s clock`);
  if (d.eval !== undefined) {
    object(d.eval, `${what}'s evaluation`);
    out.eval = { score: checkScore(d.eval.score, `${what}'s evaluation`) };
    if (d.eval.depth !== undefined) out.eval.depth = integer(d.eval.depth, 0, 1000, `${what}'s evaluation's depth`);
  }
  if (d.shapes !== undefined) {
    out.shapes = array(d.shapes, 200, `${what}'s marks on the board`).map((sh) => {
      object(sh, `${what}'s mark on the board`);
      const shape = { orig: square(sh.orig, `${what}'s mark's square`), brush: BRUSHES.includes(sh.brush) ? sh.brush : refuse(`${what}'s mark's colour is unknown`) };
      if (sh.dest !== undefined) shape.dest = square(sh.dest, `${what}'s mark's square`);
      return shape;
    });
  }
  return out;
}

// The entries of the nested record of earlier pages ({ uci, children }),
// flat and in the same order, without recursion.
function nestedEntries(children) {
  const out = [];
  const stack = [];
  const push = (list, parent) => {
    array(list, MAX_NODES, 'its moves');
    for (let i = list.length - 1; i >= 0; i--) stack.push({ d: list[i], parent });
  };
  push(children || [], -1);
  while (stack.length) {
    if (out.length > MAX_NODES) refuse(`its moves are more than ${MAX_NODES}`);
    const { d, parent } = stack.pop();
    if (!isObject(d)) refuse(`its move ${out.length + 1} is not a record`);
    const { children: below, ...fields } = d;
    out.push({ ...fields, parent });
    if (below !== undefined) push(below, out.length - 1);
  }
  return out;
}

// What an opened PGN said of a node's move, written back as chessops
// writes it: "[%csl Ge4] [%cal Gg1f3] [%eval 0.36] [%clk 0:04:59]" (the
// evaluation only where this engine gave no score); '' when nothing.
function pgnMarks(n) {
  const shapes = (n.shapes || []).map((sh) => ({ color: sh.brush, from: squareIndex(sh.orig), to: squareIndex(sh.dest || sh.orig) }));
  const evaluation = !n.score && n.eval ? evalOf(n.eval) : undefined;
  return makeComment({ shapes, evaluation, clock: n.clock !== undefined ? n.clock / 1000 : undefined });
}

const squareIndex = (key) => (key.charCodeAt(1) - 49) * 8 + (key.charCodeAt(0) - 97);

function evalOf(e) {
  const out = e.score.mate !== undefined ? { mate: e.score.mate } : { pawns: e.score.cp / 100 };
  if (e.depth !== undefined) out.depth = e.depth;
  return out;
}
