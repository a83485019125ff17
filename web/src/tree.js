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
// startingComments, nags, score?, depth? }: pos is the position after its
// move (the root's: the start), ply counts from the root, children[0] goes
// on its line and the other children are side lines starting there. ids are
// unique in the tree and stay with their node when lines move.
import { makePgn } from 'chessops/pgn';
import { makeSan } from 'chessops/san';
import { Game, INITIAL_FEN, fenOf, legalMove, positionFromFen, scoreShort, wrap } from './game.js';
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
    const drop = (n) => {
      this.byId.delete(n.id);
      n.children.forEach(drop);
    };
    drop(node);
    return node.parent;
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
    const convert = (n) => {
      const comments = [...n.comments];
      if (n.score) comments.push(`${scoreShort(n.score)}/${n.depth}`);
      const child = {
        data: { san: n.san, comments, startingComments: n.startingComments, nags: n.nags },
        children: n.children.map(convert),
      };
      return child;
    };
    const moves = { children: this.root.children.map(convert) };
    const text = makePgn({ headers, comments: this.comments, moves });
    const cut = text.indexOf('\n\n');
    const head = text.slice(0, cut);
    return `${head}\n\n${wrapMovetext(text.slice(cut + 2).trim(), 79)}\n`;
  }

  // Saved as plain data (JSON), the ids aside; fromJSON gives it back.
  toJSON() {
    const save = (n) => {
      const out = { uci: n.uci };
      for (const k of ['comments', 'startingComments', 'nags']) if (n[k].length) out[k] = n[k];
      if (n.score) {
        out.score = n.score;
        out.depth = n.depth;
      }
      if (n.children.length) out.children = n.children.map(save);
      return out;
    };
    return {
      startFen: this.startFen,
      headers: [...this.headers],
      comments: this.comments,
      children: this.root.children.map(save),
    };
  }

  // Throws when the data does not replay.
  static fromJSON(data) {
    const tree = new MoveTree(data.startFen, new Map(data.headers || []));
    tree.comments = [...(data.comments || [])];
    const load = (node, list) => {
      for (const d of list || []) {
        const { uci, children, ...extra } = d;
        const before = node.children.length;
        const child = tree.play(node, uci, extra);
        if (!child || node.children.length === before) throw new Error(`the saved move ${uci} does not replay`);
        load(child, children);
      }
    };
    load(tree.root, data.children);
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
