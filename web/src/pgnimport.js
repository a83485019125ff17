// SPDX-License-Identifier: GPL-3.0-or-later
// A PGN opened on the page: chessops' reader makes its tags, comments,
// marks and side lines into a MoveTree; what that reader would pass over
// without a word (text that is no move, a move that is not legal, a comment
// or a side line never closed) is refused instead, with where it is.
// No DOM: Node runs it too.
//
//     readPgn(text, index = 0) -> { tree, games, index } | { error, line?, column? }
//     pgnGames(text) -> [{ index, white, black, result, date, event }]
//
// games is how many games the text holds (the index-th is read, from 0);
// error is a sentence for the player that names the line and column, and
// quotes at most about 40 characters of the text. pgnGames lists a file's
// games, to choose one.
//
// What lichess and chess.com write into a move's comment for programs,
// [%clk 0:04:59], [%eval 0.36,20], [%csl Ge4], [%cal Gg1f3] (and any other
// [%...] command), is read as data, not as words: the node's clock (ms),
// eval ({ score, depth? }, the score from white's side) and shapes; a
// comment of nothing else is no comment.
import {
  parseComment, parsePgn, parseVariant, startingPosition,
} from 'chessops/pgn';
import { MoveTree } from './tree.js';
import { MAX_PLIES, fenOf } from './game.js';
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

// At most this much of the text is quoted in an error.
const QUOTE = 40;
const quote = (text) => (text.length > QUOTE ? `${text.slice(0, QUOTE - 1)}…` : text);

// Where each move of the text's want-th game (from 0) stands in the text,
// in the shape of chessops' tree (the same reading of lines, blank lines,
// comments and brackets): { root: { children: [{ san, line, column,
// children }] } (null when the text has fewer games), text }, where text is
// the text for chessops' reader.
// Throws PgnTextError at what chessops would pass over in that game (the
// others are read through, as chessops reads them, without a word).
function locate(text, want = 0) {
  const lines = text.replace(/^\ufeff/, '').split('\n').map((l) => l.replace(/\r$/, ''));
  const root = { children: [] };
  const stack = [{ parent: root, node: null, line: 0, column: 0 }];
  // The text with its move numbers blanked, for chessops' reader, whose
  // tokens would take the "0000" of "10000." for a null move.
  const blanks = new Map(); // line index -> [[column, length], ...]
  const maskNumbers = (text, li, col) => {
    const k = text.search(/[{;]/);
    const end = k < 0 ? text.length : k;
    const head = text.slice(0, end).replace(/(^|[^\w])(\d+)(?=\.)/g, (all, pre, digits, at) => {
      if (!blanks.has(li)) blanks.set(li, []);
      blanks.get(li).push([col + at + pre.length, digits.length]);
      return pre + ' '.repeat(digits.length);
    });
    return head + text.slice(end);
  };
  const maskedText = () => lines.map((l, li) => {
    const list = blanks.get(li);
    if (!list) return l;
    const pieces = [];
    let at = 0;
    for (const [p, n] of list) {
      pieces.push(l.slice(at, p), ' '.repeat(n));
      at = p + n;
    }
    pieces.push(l.slice(at));
    return pieces.join('');
  }).join('\n');
  let state = 'pre';
  let comment = null; // where an open comment began
  let game = 0; // the game being read
  const fail = (message, line, column) => {
    if (game === want) throw new PgnTextError(`Line ${line}, column ${column}: ${message}`, line, column);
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
          // A blank line ends the game's moves; the next game begins.
          if (game === want) {
            state = 'done';
          } else {
            game++;
            state = 'pre';
            root.children = [];
            stack.length = 0;
            stack.push({ parent: root, node: null, line: 0, column: 0 });
          }
          break;
        }
        line = maskNumbers(line, li, col);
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
                ? `the tag ${quote(word)} cannot be read (a tag is [Name "value"], before the moves)`
                : `"${quote(word)}" is not a move`;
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
            else stack.pop();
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
  if (game < want) return { root: null, text: maskedText() };
  if (comment) fail('this comment "{" is never closed with "}"', comment.line, comment.column);
  if (stack.length > 1) {
    const open = stack[stack.length - 1];
    fail('this side line "(" is never closed with ")"', open.line, open.column);
  }
  return { root, text: maskedText() };
}

const ordinal = (pos) => `${pos.fullmoves}${pos.turn === 'white' ? '.' : '...'}`;

export function readPgn(text, index = 0) {
  const source = String(text);
  if (!source.trim()) return { error: 'The PGN is empty: paste a game, or choose a .pgn file.' };
  let shape;
  let masked;
  try {
    ({ root: shape, text: masked } = locate(source, index));
  } catch (e) {
    if (e instanceof PgnTextError) return { error: `This PGN cannot be read. ${e.message}.`, line: e.line, column: e.column };
    throw e;
  }
  const games = parsePgn(masked);
  if (!games.length) return { error: 'There is no game in this text.' };
  if (!shape || !games[index]) return { error: `This text holds ${games.length === 1 ? 'one game' : `${games.length} games`}: there is no game ${index + 1}.` };
  const game = games[index];
  const variant = game.headers.get('Variant');
  if (variant !== undefined && parseVariant(variant) !== 'chess') {
    return { error: `This PGN is a game of ${quote(variant)}, which is not chess as Pelimora plays it.` };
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
  tree.comments = words(game.comments);
  // chessops' tree and the located one have the same shape; each move is
  // played in its position, and the first that is not legal is the error.
  // The moves are taken in the order of the text, from a list of those
  // still to play rather than by recursion: a game may be very long.
  const todo = [];
  const later = (node, from, where) => {
    for (let i = from.children.length - 1; i >= 0; i--) {
      todo.push({ node, child: from.children[i], loc: (where.children && where.children[i]) || { children: [] } });
    }
  };
  later(tree.root, game.moves, shape);
  let count = 0;
  while (todo.length) {
    const { node, child, loc } = todo.pop();
    if (++count > 2 * MAX_PLIES) return { error: `This PGN cannot be read: it has more than ${2 * MAX_PLIES} moves.` };
    const move = readMove(node.pos, child.data.san);
    if (move.error) {
      const at = loc.line ? `Line ${loc.line}, column ${loc.column}: ` : '';
      const why = /could be|which piece/.test(move.error) ? 'could be more than one move' : 'is not a legal move';
      const after = node.parent ? `after ${ordinal(node.parent.pos)} ${node.san}` : 'in the starting position';
      const error = `This PGN cannot be read. ${at}${ordinal(node.pos)} ${quote(child.data.san)} ${why} ${after}.`;
      return loc.line ? { error, line: loc.line, column: loc.column } : { error };
    }
    const said = notes(child.data.comments);
    const before = node.children.length;
    const next = tree.play(node, move.uci, {
      comments: said.comments,
      startingComments: words(child.data.startingComments),
      nags: [...(child.data.nags || [])],
      ...said.data,
    });
    if (node.children.length === before) {
      // The same move twice from one position: its lines are merged.
      next.comments.push(...said.comments);
      next.startingComments.push(...words(child.data.startingComments));
      next.nags.push(...(child.data.nags || []));
    }
    later(next, child, loc);
  }
  return { tree, games: games.length, index };
}

// [%...] commands that are no text: those chessops reads, and any other.
const COMMAND = /\[%[a-zA-Z]\w*(?:\s[^\]]*)?\]/g;

// Comments as words: without the commands, the empty ones left out.
function words(list) {
  return (list || []).map((c) => c.replace(COMMAND, ' ').replace(/\s+/g, ' ').trim()).filter(Boolean);
}

// A move's comments read: their words, and the data of their commands for
// the node (the last of each kind that a comment gives).
function notes(list) {
  const data = {};
  const comments = [];
  for (const c of list || []) {
    const read = parseComment(c);
    if (read.clock !== undefined && Number.isFinite(read.clock)) data.clock = Math.round(read.clock * 1000);
    const e = read.evaluation;
    if (e) {
      const score = e.mate !== undefined ? { mate: e.mate } : { cp: Math.round(e.pawns * 100) };
      if ((score.mate === undefined || score.mate !== 0) && Number.isFinite(score.cp ?? score.mate)) {
        data.eval = e.depth !== undefined && Number.isInteger(e.depth) ? { score, depth: e.depth } : { score };
      }
    }
    const shapes = read.shapes.filter(Boolean).map((sh) => {
      const orig = squareName(sh.from);
      return sh.to === sh.from ? { orig, brush: sh.color } : { orig, dest: squareName(sh.to), brush: sh.color };
    });
    if (shapes.length) data.shapes = [...(data.shapes || []), ...shapes];
    comments.push(...words([read.text]));
  }
  return { comments, data };
}

const squareName = (sq) => `${'abcdefgh'[sq % 8]}${Math.floor(sq / 8) + 1}`;

// The games of a text, to choose one: the players, the result and the
// date as their tags give them ('' for what they leave unknown).
export function pgnGames(text) {
  const known = (headers, k) => {
    const v = headers.get(k);
    return v && !/^[?.-]*$/.test(v) ? v : '';
  };
  return parsePgn(String(text)).map((g, index) => ({
    index,
    white: known(g.headers, 'White'),
    black: known(g.headers, 'Black'),
    result: known(g.headers, 'Result').replace(/^\*$/, ''),
    date: known(g.headers, 'Date') || known(g.headers, 'UTCDate'),
    event: known(g.headers, 'Event'),
  }));
}
