// SPDX-License-Identifier: GPL-3.0-or-later
// A PGN opened on the page: chessops' reader makes its tags, comments,
// marks and side lines into a MoveTree; what that reader would pass over
// without a word (text that is no move, a move that is not legal, a comment
// or a side line never closed) is refused instead, with where it is.
// No DOM: Node runs it too.
//
//     readPgn(text) -> { tree, games } | { error, line?, column? }
//
// games is how many games the text holds (the first is read); error is a
// sentence for the player that names the line and column.
import { parsePgn, startingPosition, parseVariant } from 'chessops/pgn';
import { MoveTree } from './tree.js';
import { fenOf } from './game.js';
import { readMove } from './keymove.js';

// The tokens of chessops' reader, in its order: a move, a drop, castling, a
// null move, a comment, a mark, a side line's brackets, a result.
const TOKEN = /(?:[NBKRQ]?[a-h]?[1-8]?[-x]?[a-h][1-8](?:=?[nbrqkNBRQK])?|[pnbrqkPNBRQK]?@[a-h][1-8]|[O0o][-–—][O0o](?:[-–—][O0o])?)[+#]?|--|Z0|0000|@@@@|{|;|\$\d{1,4}|[?!]{1,2}|\(|\)|\*|1[-–—]0|0[-–—]1|1\/2[-–—]1\/2/g;
const HEADER = /^\s*\[([A-Za-z0-9][A-Za-z0-9_+#=:-]*)\s+"((?:[^"\\]|\\"|\\\\)*)"\]/;
// What may stand between tokens: move numbers ("12.", "12..."), "e.p." and
// the signs some books write for an evaluation.
const FILLER = /^(\d+\.*|\.+|e\.p\.|\+-|-\+|\+\/-|-\/\+|\+\/=|=\/\+|\+=|=\+|=|∞|±|∓|⩲|⩱)$/;
const RESULT = /^(\*|1[-–—]0|0[-–—]1|1\/2[-–—]1\/2)$/;

class PgnTextError extends Error {
  constructor(message, line, column) {
    super(message);
    this.line = line;
    this.column = column;
  }
}

// Where each move of the first game stands in the text, in the shape of
// chessops' tree (the same reading of lines, blank lines, comments and
// brackets): { children: [{ san, line, column, children }] }. Throws
// PgnTextError at what it would pass over.
function locate(text) {
  const lines = text.replace(/^\ufeff/, '').split('\n').map((l) => l.replace(/\r$/, ''));
  const root = { children: [] };
  const stack = [{ parent: root, node: null, line: 0, column: 0 }];
  let state = 'pre';
  let comment = null; // where an open comment began
  const fail = (message, line, column) => {
    throw new PgnTextError(`Line ${line}, column ${column}: ${message}`, line, column);
  };
  for (let li = 0; li < lines.length && state !== 'done'; li++) {
    let line = lines[li];
    let col = 0; // the column of line[0] in the text's line, from 0
    let fresh = true;
    const n = li + 1;
    for (;;) {
      if (state === 'pre') {
        if (/^\s*$/.test(line) || line.startsWith('%')) break;
        state = 'headers';
      }
      if (state === 'headers') {
        if (line.startsWith('%')) break;
        let m;
        while ((m = HEADER.exec(line))) {
          line = line.slice(m[0].length);
          col += m[0].length;
          fresh = false;
        }
        if (/^\s*$/.test(line)) break;
        state = 'moves';
      }
      if (state === 'moves') {
        if (fresh && line.startsWith('%')) break;
        if (fresh && /^\s*$/.test(line)) {
          state = 'done';
          break;
        }
        TOKEN.lastIndex = 0;
        let last = 0;
        let m;
        let next = null;
        const gap = (upTo) => {
          const between = line.slice(last, upTo);
          let at = last;
          for (const word of between.split(/(\s+)/)) {
            if (word && !/^\s+$/.test(word) && !FILLER.test(word)) {
              const what = word.startsWith('[')
                ? `the tag ${word}... cannot be read (a tag is [Name "value"], before the moves)`
                : `"${word}" is not a move`;
              fail(what, n, col + at + 1);
            }
            at += word.length;
          }
        };
        while ((m = TOKEN.exec(line))) {
          gap(m.index);
          last = TOKEN.lastIndex;
          const token = m[0];
          const column = col + m.index + 1;
          const frame = stack[stack.length - 1];
          if (token === ';') {
            last = line.length;
            break;
          } else if (token === '{') {
            comment = { line: n, column };
            next = TOKEN.lastIndex;
            break;
          } else if (token === '(') {
            if (!frame.node && frame.parent === root && !root.children.length) {
              fail('a side line "(" before the first move', n, column);
            }
            stack.push({ parent: frame.parent, node: null, line: n, column });
          } else if (token === ')') {
            if (stack.length === 1) fail('this ")" closes no side line', n, column);
            stack.pop();
          } else if (token.startsWith('$') || /^[?!]/.test(token) || RESULT.test(token)) {
            // marks and results
          } else if (token === '--' || token === 'Z0' || token === '0000' || token === '@@@@') {
            fail(`"${token}" is a null move, which cannot be played on a board`, n, column);
          } else if (token.includes('@')) {
            fail(`"${token}" drops a piece, which chess does not`, n, column);
          } else {
            if (frame.node) frame.parent = frame.node;
            frame.node = { san: token, line: n, column, children: [] };
            frame.parent.children.push(frame.node);
          }
        }
        if (next === null) {
          gap(line.length);
          break;
        }
        line = line.slice(next);
        col += next;
        state = 'comment';
      }
      if (state === 'comment') {
        const close = line.indexOf('}');
        if (close < 0) break;
        line = line.slice(close + 1);
        col += close + 1;
        fresh = false;
        comment = null;
        state = 'moves';
      }
    }
  }
  if (comment) fail('this comment "{" is never closed with "}"', comment.line, comment.column);
  if (stack.length > 1) {
    const open = stack[stack.length - 1];
    fail('this side line "(" is never closed with ")"', open.line, open.column);
  }
  return root;
}

const ordinal = (pos) => `${pos.fullmoves}${pos.turn === 'white' ? '.' : '...'}`;

export function readPgn(text) {
  const source = String(text);
  if (!source.trim()) return { error: 'The PGN is empty: paste a game, or choose a .pgn file.' };
  let shape;
  try {
    shape = locate(source);
  } catch (e) {
    if (e instanceof PgnTextError) return { error: `This PGN cannot be read. ${e.message}.`, line: e.line, column: e.column };
    throw e;
  }
  const games = parsePgn(source);
  if (!games.length) return { error: 'There is no game in this text.' };
  const game = games[0];
  const variant = game.headers.get('Variant');
  if (variant !== undefined && parseVariant(variant) !== 'chess') {
    return { error: `This PGN is a game of ${variant}, which is not chess as Pelimora plays it.` };
  }
  const start = startingPosition(game.headers);
  if (start.isErr) {
    return { error: `This PGN cannot be read: its FEN tag is not a position that can be played (${start.error.message}).` };
  }
  const headers = new Map(game.headers);
  headers.delete('SetUp');
  headers.delete('FEN');
  let tree;
  try {
    tree = new MoveTree(fenOf(start.value), headers);
  } catch (e) {
    return { error: `This PGN cannot be read: its FEN tag: ${e.message}` };
  }
  tree.comments = [...(game.comments || [])];
  // chessops' tree and the located one have the same shape; each move is
  // played in its position, and the first that is not legal is the error.
  const add = (node, from, where) => {
    for (let i = 0; i < from.children.length; i++) {
      const child = from.children[i];
      const loc = where.children[i] || {};
      const move = readMove(node.pos, child.data.san);
      if (move.error) {
        const at = loc.line ? `Line ${loc.line}, column ${loc.column}: ` : '';
        const why = /could be|which piece/.test(move.error) ? 'could be more than one move' : 'is not a legal move';
        const after = node.parent ? `after ${ordinal(node.parent.pos)} ${node.san}` : 'in the starting position';
        return `This PGN cannot be read. ${at}${ordinal(node.pos)} ${child.data.san} ${why} ${after}.`;
      }
      const before = node.children.length;
      const next = tree.play(node, move.uci, {
        comments: [...(child.data.comments || [])],
        startingComments: [...(child.data.startingComments || [])],
        nags: [...(child.data.nags || [])],
      });
      if (node.children.length === before) {
        // The same move twice from one position: its lines are merged.
        for (const k of ['comments', 'startingComments', 'nags']) next[k].push(...(child.data[k] || []));
      }
      const err = add(next, child, loc.children ? loc : { children: [] });
      if (err) return err;
    }
    return undefined;
  };
  const error = add(tree.root, game.moves, shape);
  if (error) {
    const m = /Line (\d+), column (\d+)/.exec(error);
    return m ? { error, line: Number(m[1]), column: Number(m[2]) } : { error };
  }
  return { tree, games: games.length };
}
