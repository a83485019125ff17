// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis board's modules under Node: the move tree with its side
// lines, a PGN read (and refused where it cannot be), a typed move, the
// share link, the evaluation bar and the engine's several lines.
//
//     node web/tests/analysis.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { parsePgn } from 'chessops/pgn';
import { Game, positionFromFen } from '../src/game.js';
import { MoveTree } from '../src/tree.js';
import { readPgn } from '../src/pgnimport.js';
import { readMove } from '../src/keymove.js';
import { readShareHash, shareHash } from '../src/share.js';
import { barLabel, whiteShare } from '../src/evalbar.js';
import { arrows, lineMoves, noteLine } from '../src/lines.js';
import { parseInfo } from '../src/uci.js';
import { tagsHtml, treeHtml } from '../src/treeview.js';

const pos = (fen) => positionFromFen(fen).pos;
const sans = (nodes) => nodes.map((n) => n.san);
const line = (tree, from, ucis) => tree.playLine(from, ucis.split(' '));

// The PGN's tree as SAN: "e4 e5 (c5 Nf3) Nf3", side lines in brackets.
function shape(node) {
  const out = [];
  let n = node;
  while (n.children.length) {
    const [main, ...sides] = n.children;
    out.push(main.san);
    for (const s of sides) out.push(`(${[s.san, shape(s)].filter(Boolean).join(' ')})`);
    n = main;
  }
  return out.join(' ');
}

describe('the move tree', () => {
  test('a move from a position that has one starts a side line; the same move is found again', () => {
    const tree = new MoveTree();
    const e5 = line(tree, tree.root, 'e2e4 e7e5 g1f3');
    const e4 = tree.mainline()[0];
    const c5 = tree.play(e4, 'c7c5');
    assert.equal(tree.play(e4, 'e7e5'), e4.children[0], 'a move already there is not added again');
    line(tree, c5, 'g1f3 d7d6');
    assert.equal(shape(tree.root), 'e4 e5 (c5 Nf3 d6) Nf3');
    assert.deepEqual(sans(tree.mainline()), ['e4', 'e5', 'Nf3']);
    assert.ok(tree.isMainline(e5));
    assert.ok(!tree.isMainline(c5.children[0]));
    assert.equal(tree.play(e4, 'e7e4'), undefined, 'an illegal move');
    // castling however the board gives it
    const castle = new MoveTree('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
    assert.equal(castle.play(castle.root, 'e1h1').san, 'O-O');
    assert.equal(castle.play(castle.root, 'e1g1'), castle.root.children[0]);
    // every promotion piece as UCI writes it
    const promo = new MoveTree('k7/4P3/8/8/8/8/8/4K3 w - - 0 1');
    for (const p of 'qrbn') assert.equal(promo.play(promo.root, `e7e8${p}`).uci, `e7e8${p}`);
    assert.deepEqual(sans(promo.root.children), ['e8=Q+', 'e8=R+', 'e8=B', 'e8=N']);
  });

  test('promote moves a side line up one step; make main line all the way; delete drops a line', () => {
    const tree = new MoveTree();
    line(tree, tree.root, 'e2e4 e7e5 g1f3 b8c6');
    const e4 = tree.mainline()[0];
    const c5 = line(tree, e4, 'c7c5 g1f3');
    const nf3 = tree.mainline()[2];
    const nc3 = line(tree, nf3.parent, 'b1c3');
    const d6 = line(tree, c5, 'd7d6');
    const nc6 = line(tree, c5, 'b8c6');
    assert.equal(shape(tree.root), 'e4 e5 (c5 Nf3 d6 (Nc6)) Nf3 (Nc3) Nc6');
    // from inside a side line of a side line, one step at a time
    assert.ok(tree.promote(nc6));
    assert.equal(shape(tree.root), 'e4 e5 (c5 Nf3 Nc6 (d6)) Nf3 (Nc3) Nc6');
    assert.ok(tree.promote(nc6));
    assert.equal(shape(tree.root), 'e4 c5 (e5 Nf3 (Nc3) Nc6) Nf3 Nc6 (d6)');
    assert.ok(!tree.promote(nc6), 'the main line cannot go higher');
    tree.makeMainline(nc3);
    assert.equal(shape(tree.root), 'e4 e5 (c5 Nf3 Nc6 (d6)) Nc3 (Nf3 Nc6)');
    assert.equal(tree.remove(nc3), nc3.parent);
    assert.equal(shape(tree.root), 'e4 e5 (c5 Nf3 Nc6 (d6)) Nf3 Nc6');
    assert.equal(tree.get(nc3.id), undefined, 'a deleted node is gone from the ids');
    tree.remove(d6);
    tree.remove(tree.mainline()[1]);
    assert.equal(shape(tree.root), 'e4 c5 Nf3 Nc6');
    assert.equal(tree.remove(tree.root), undefined);
  });

  test('the PGN holds the side lines, comments, marks and scores, and reads back the same', () => {
    const tree = new MoveTree();
    const e4 = tree.play(tree.root, 'e2e4');
    e4.comments.push('the king\'s pawn');
    const e5 = tree.play(e4, 'e7e5', { score: { cp: -20 }, depth: 11 });
    e5.nags.push(1);
    line(tree, e4, 'c7c5 g1f3');
    line(tree, e5, 'g1f3 b8c6');
    const pgn = tree.pgn({ White: 'Someone' });
    assert.match(pgn, /\[White "Someone"\]/);
    assert.match(pgn, /1\. e4 \{ the king's pawn \} e5 \$1 \{ -0\.20\/11 \} \( 1\.\.\. c5 2\. Nf3 \) 2\. Nf3 Nc6 \*/);
    const [back] = parsePgn(pgn);
    assert.equal(back.headers.get('Result'), '*');
    const read = readPgn(pgn);
    assert.equal(shape(read.tree.root), shape(tree.root));
    assert.equal(read.tree.pgn({ White: 'Someone' }), pgn);
  });

  test('a PGN from a position, and a game that ends in mate on its main line', () => {
    const tree = new MoveTree('6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1');
    tree.play(tree.root, 'a1a8');
    tree.play(tree.root, 'g1f1');
    const pgn = tree.pgn();
    assert.match(pgn, /\[Result "1-0"\]/);
    assert.match(pgn, /\[SetUp "1"\]\n\[FEN "6k1\/5ppp\/8\/8\/8\/8\/8\/R5K1 w - - 0 1"\]/);
    assert.match(pgn, /1\. Ra8# \( 1\. Kf1 \) 1-0\n$/);
    assert.equal(tree.outcome(tree.mainline()[0]).reason, 'checkmate');
    assert.equal(tree.outcome(tree.root.children[1]), null);
  });

  test('long lines wrap at 80 columns, never inside a comment', () => {
    const tree = new MoveTree();
    let n = tree.root;
    for (let i = 0; i < 12; i++) {
      for (const uci of ['g1f3', 'g8f6', 'f3g1', 'f6g8']) {
        const next = tree.play(n, uci);
        if (!next) break;
        n = next;
      }
      n.comments.push('a comment of several words that goes on');
    }
    const text = tree.pgn();
    for (const l of text.split('\n')) assert.ok(l.length < 80 || !l.includes(' ') || /^\[/.test(l), l);
    const [back] = parsePgn(text);
    for (const d of back.moves.mainline()) {
      for (const c of d.comments || []) assert.equal(c, 'a comment of several words that goes on');
    }
  });

  test('saved and brought back, ids aside; a game of the page becomes its main line', () => {
    const tree = new MoveTree();
    line(tree, tree.root, 'd2d4 d7d5 c2c4');
    const e6 = line(tree, tree.mainline()[1], 'e7e6');
    e6.comments.push('solid');
    tree.mainline()[2].score = { mate: 3 };
    tree.mainline()[2].depth = 9;
    const back = MoveTree.fromJSON(JSON.parse(JSON.stringify(tree)));
    assert.equal(back.pgn(), tree.pgn());
    assert.throws(() => MoveTree.fromJSON({ startFen: tree.startFen, children: [{ uci: 'e2e5' }] }));
    const game = new Game();
    game.play('e2e4', { score: { cp: 30 }, depth: 8 });
    game.play('c7c5');
    const from = MoveTree.fromGame(game);
    assert.deepEqual(sans(from.mainline()), ['e4', 'c5']);
    assert.deepEqual(from.mainline()[0].score, { cp: 30 });
  });

  test('a node\'s address (child indices) finds it again in a copy', () => {
    const tree = new MoveTree();
    line(tree, tree.root, 'e2e4 e7e5 g1f3');
    const deep = line(tree, line(tree, tree.mainline()[0], 'c7c5'), 'b1c3 b8c6');
    assert.deepEqual(tree.indices(deep), [0, 1, 0, 0]);
    const copy = MoveTree.fromJSON(tree.toJSON());
    assert.equal(copy.at([0, 1, 0, 0]).san, 'Nc6');
    assert.equal(copy.at([0, 2]), undefined);
  });
});

describe('a PGN opened', () => {
  const GAME = `[Event "Club championship"]
[Site "Town hall"]
[Date "2024.03.01"]
[Round "4"]
[White "Ann"]
[Black "Bob"]
[Result "1-0"]

{ A game of the fourth round. }
1. e4 e5 2. Nf3 { the usual } (2. f4 exf4 (2... d5) 3. Nf3) 2... Nc6 3. Bb5!? a6
4. Ba4 Nf6 1-0
`;

  test('its tags, moves, side lines, comments and marks', () => {
    const { tree, games } = readPgn(GAME);
    assert.equal(games, 1);
    assert.equal(tree.headers.get('White'), 'Ann');
    assert.equal(tree.headers.get('Result'), '1-0');
    assert.deepEqual(tree.comments, ['A game of the fourth round.']);
    assert.equal(shape(tree.root), 'e4 e5 Nf3 (f4 exf4 (d5) Nf3) Nc6 Bb5 a6 Ba4 Nf6');
    const nf3 = tree.mainline()[2];
    assert.deepEqual(nf3.comments, ['the usual']);
    assert.deepEqual(tree.mainline()[4].nags, [5]);
    // The export keeps all of it.
    const again = readPgn(tree.pgn());
    assert.equal(shape(again.tree.root), shape(tree.root));
    assert.match(tree.pgn(), /\[Result "1-0"\]/);
    assert.match(tree.pgn(), /\{ A game of the fourth round\. \}/);
  });

  test('from a FEN tag; CRLF line ends; a second game counted', () => {
    const text = '[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"]\r\n[SetUp "1"]\r\n\r\n1... Kd7 2. e4 *\r\n\r\n[Event "Two"]\r\n\r\n1. d4 *\r\n';
    const { tree, games } = readPgn(text);
    assert.equal(games, 2);
    assert.equal(tree.startFen, '4k3/8/8/8/8/8/4P3/4K3 b - - 0 1');
    assert.deepEqual(sans(tree.mainline()), ['Kd7', 'e4']);
  });

  test('what cannot be read is refused with its line and column', () => {
    const cases = [
      // text, line, column, words in the message
      ['1. e4 e5 2. Nf3 Nc6 3. Bb5 Nf9 *', 1, 28, /"Nf9" is not a move/],
      ['[Event "x"]\n\n1. e4 e5\n2. Nf3 hello 3. Bc4 *', 4, 8, /"hello" is not a move/],
      ['1. e4 e5 2. Ke3 *', 1, 13, /2\. Ke3 is not a legal move after 1\.\.\. e5/],
      ['1. e4 (1. d4 d5 2. Qxd5) e5 *', 1, 20, /2\. Qxd5 is not a legal move after 1\.\.\. d5/],
      ['[FEN "4k3/8/8/8/8/8/4K3/R6R w - - 0 1"]\n\n1. Kf2 Ke7 2. Rd1 *', 3, 15, /could be more than one move/],
      ['1. e4 { a comment\nthat goes on\n2. d4 *', 1, 7, /comment "\{" is never closed/],
      ['1. e4 (1. d4 d5 2. c4 *', 1, 7, /side line "\(" is never closed/],
      ['1. e4 e5 ) 2. Nf3 *', 1, 10, /closes no side line/],
      ['1. e4 -- 2. d4 *', 1, 7, /null move/],
      ['[Event "no end]\n1. e4 *', 1, 1, /tag \[Event/],
    ];
    for (const [text, line, column, words] of cases) {
      const r = readPgn(text);
      assert.ok(r.error, text);
      assert.match(r.error, words, text);
      assert.match(r.error, new RegExp(`^This PGN cannot be read\\. Line ${line}, column ${column}: `), `${text}: ${r.error}`);
      assert.equal(r.line, line);
      assert.equal(r.column, column);
    }
    assert.match(readPgn('  \n').error, /empty/);
    assert.match(readPgn('[FEN "8/8/8/8/8/8/8/8 w - - 0 1"]\n\n*').error, /FEN tag/);
    assert.match(readPgn('[Variant "Atomic"]\n\n1. e4 *').error, /Atomic/);
  });

  test('what people write besides moves passes: move numbers stuck to moves, e.p., signs, a line comment', () => {
    const { tree, error } = readPgn('1.e4 d5 2.e5 f5 3.exf6 e.p. +- ; the pawn takes\n3...Nxf6 =\n*');
    assert.equal(error, undefined);
    assert.deepEqual(sans(tree.mainline()), ['e4', 'd5', 'e5', 'f5', 'exf6', 'Nxf6']);
  });
});

describe('a typed move', () => {
  const start = pos('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
  const cases = [
    // FEN, typed, uci or error
    [null, 'Nf3', 'g1f3'],
    [null, 'nf3', 'g1f3'],
    [null, 'g1f3', 'g1f3'],
    [null, 'e4', 'e2e4'],
    [null, 'e2-e4', 'e2e4'],
    [null, 'Ng1f3', 'g1f3'],
    [null, 'e5', /not a legal move/],
    [null, 'Zf3', /is not a move/],
    ['rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2', 'exd5', 'e4d5'],
    ['rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2', 'ed5', 'e4d5'],
    ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', 'O-O', 'e1g1'],
    ['r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', '0-0-0', 'e1c1'],
    ['r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1', 'O-O-O', 'e8c8'],
    ['r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1', 'O-O', /O-O is not legal/],
    ['4k3/4P3/8/8/8/8/8/4K3 w - - 0 1', 'e8=Q', /not a legal move/],
    ['k7/4P3/8/8/8/8/8/4K3 w - - 0 1', 'e8=Q+', 'e7e8q'],
    ['k7/4P3/8/8/8/8/8/4K3 w - - 0 1', 'e8N', 'e7e8n'],
    ['k7/4P3/8/8/8/8/8/4K3 w - - 0 1', 'e7e8r', 'e7e8r'],
    ['k7/4P3/8/8/8/8/8/4K3 w - - 0 1', 'e8', /which piece/],
    ['k7/4P3/8/8/8/8/8/4K3 w - - 0 1', 'e7e8', /which piece/],
    ['4k3/8/8/8/8/8/4K3/R6R w - - 0 1', 'Rd1', /Rad1 or Rhd1/],
    ['4k3/8/8/8/8/8/4K3/R6R w - - 0 1', 'Rad1', 'a1d1'],
    ['4k3/8/8/8/8/2N1N3/8/4K3 w - - 0 1', 'Nd5', /Ncd5 or Ned5/],
    // b: a pawn's file first, a bishop when no pawn move fits
    ['4k3/8/8/8/8/2p5/1P6/2B1K3 w - - 0 1', 'bxc3', 'b2c3'],
    ['4k3/8/8/8/8/8/8/2B1K3 w - - 0 1', 'bd2', 'c1d2'],
    ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', 'Kg8', /no move to make/],
  ];
  for (const [fen, typed, want] of cases) {
    test(`${typed}${fen ? ` in ${fen}` : ''}`, () => {
      const r = readMove(fen ? pos(fen) : start, typed);
      if (typeof want === 'string') assert.equal(r.uci, want, r.error);
      else assert.match(r.error, want);
    });
  }
});

describe('the share link', () => {
  test('a position: its FEN in the # part, readable', () => {
    const tree = new MoveTree('r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3');
    const hash = shareHash(tree, tree.root);
    assert.equal(hash, '#fen=r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R+w+KQkq+-+2+3');
    const back = readShareHash(hash);
    assert.equal(back.tree.startFen, tree.startFen);
    assert.equal(back.node, back.tree.root);
    assert.equal(back.orientation, 'white');
  });

  test('a game with side lines, at a move of its main line or of a side line', () => {
    const { tree } = readPgn('[White "Ann"]\n\n1. e4 e5 (1... c5 2. Nf3 { open } d6) 2. Nf3 Nc6 *');
    for (const node of [tree.mainline()[2], tree.root, tree.at([0, 1, 0, 0])]) {
      const hash = shareHash(tree, node, { orientation: 'black' });
      const back = readShareHash(hash);
      assert.equal(back.error, undefined);
      assert.equal(back.tree.pgn(), tree.pgn());
      assert.deepEqual(back.tree.indices(back.node), tree.indices(node));
      assert.equal(back.orientation, 'black');
    }
    assert.match(shareHash(tree, tree.mainline()[2]), /&ply=3$/);
    assert.doesNotMatch(shareHash(tree, tree.root), /Event|Site/, 'empty tags stay out');
  });

  test('a link that is not one of ours, or broken', () => {
    assert.equal(readShareHash(''), null);
    assert.equal(readShareHash('#top'), null);
    assert.match(readShareHash('#fen=nonsense').error, /link's position/);
    assert.match(readShareHash('#pgn=1.+e4+e9').error, /Line 1, column 7/);
    const far = readShareHash('#pgn=1.+e4+e5&at=0.3');
    assert.match(far.error, /not in its game/);
    assert.equal(far.node, far.tree.root);
    assert.equal(readShareHash('#pgn=1.+e4+e5&ply=99').node.san, 'e5', 'a ply past the end is the end');
  });
});

describe('the evaluation bar', () => {
  test('white\'s share grows with white\'s score; a mate fills it', () => {
    assert.equal(whiteShare({ cp: 0 }), 0.5);
    assert.equal(whiteShare(undefined), 0.5);
    assert.equal(whiteShare({ mate: 2 }), 1);
    assert.equal(whiteShare({ mate: -1 }), 0);
    const shares = [-2000, -300, -50, 0, 50, 300, 2000].map((cp) => whiteShare({ cp }));
    for (let i = 1; i < shares.length; i++) assert.ok(shares[i] > shares[i - 1]);
    assert.ok(shares[0] > 0 && shares[6] < 1, 'no score short of mate fills the bar');
    assert.ok(Math.abs(whiteShare({ cp: 300 }) + whiteShare({ cp: -300 }) - 1) < 1e-12);
  });

  test('its label', () => {
    const cases = [[{ cp: 35 }, '+0.35'], [{ cp: -120 }, '-1.20'], [{ cp: 0 }, '0.00'], [{ cp: 1234 }, '+12.3'],
      [{ mate: 3 }, '#3'], [{ mate: -2 }, '#-2']];
    for (const [score, text] of cases) assert.equal(barLabel(score), text);
  });
});

describe('the engine\'s lines', () => {
  const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
  const p = pos(fen);
  const info = (text) => parseInfo(`info ${text}`);

  test('each line in its place, best first; bounds and other info lines leave them', () => {
    let lines = [];
    lines = noteLine(lines, info('depth 10 seldepth 14 multipv 1 score cp 40 nodes 100 pv f1b5 a7a6'), p, 3);
    lines = noteLine(lines, info('depth 10 seldepth 14 multipv 3 score cp 10 nodes 100 pv d2d4 e5d4'), p, 3);
    assert.equal(lines.length, 3);
    assert.equal(lines[1], null, 'line 2 not there yet');
    lines = noteLine(lines, info('depth 10 multipv 2 score cp 30 pv f1c4 f8c5'), p, 3);
    const kept = lines;
    assert.equal(noteLine(lines, info('depth 11 multipv 1 score cp 90 lowerbound pv f1b5'), p, 3), kept);
    assert.equal(noteLine(lines, info('depth 11 currmove e1g1 currmovenumber 4'), p, 3), kept);
    assert.equal(noteLine(lines, info('depth 11 multipv 4 score cp 0 pv h2h3'), p, 3), kept, 'a fourth line of three');
    assert.deepEqual(lines.map((l) => l.pv[0]), ['f1b5', 'f1c4', 'd2d4']);
    assert.deepEqual(lines.map((l) => l.score), [{ cp: 40 }, { cp: 30 }, { cp: 10 }]);
    assert.deepEqual(lines[0].moves, [{ uci: 'f1b5', san: 'Bb5', number: '3.' }, { uci: 'a7a6', san: 'a6', number: '' }]);
    // without multipv, the first line; a score from black's side turned round
    const black = pos('r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3');
    const one = noteLine([], info('depth 5 score cp 25 pv a7a6 b5a4'), black, 1);
    assert.deepEqual(one[0].score, { cp: -25 });
    assert.equal(one[0].moves[0].number, '3...');
    assert.deepEqual(noteLine(one, info('depth 6 score mate 2 pv g8f6'), black, 1)[0].score, { mate: -2 });
  });

  test('a line stops at its first move that is not legal; arrows for the first two', () => {
    assert.deepEqual(lineMoves(p, ['f1b5', 'a7a6', 'e2e4', 'b7b6']).map((m) => m.san), ['Bb5', 'a6']);
    const lines = [
      { pv: ['f1b5', 'a7a6'] },
      { pv: ['e1g1'] },
      { pv: ['d2d4'] },
    ];
    const shapes = arrows(lines);
    assert.equal(shapes.length, 2);
    assert.deepEqual([shapes[0].orig, shapes[0].dest, shapes[0].brush], ['f1', 'b5', 'paleBlue']);
    assert.deepEqual([shapes[1].orig, shapes[1].dest, shapes[1].brush], ['e1', 'g1', 'paleGrey']);
    assert.deepEqual(arrows([null, { pv: ['d2d4'] }]).map((s) => s.orig), ['d2']);
    assert.deepEqual(arrows([]), []);
  });
});

describe('the move list of a tree', () => {
  // The HTML as text: side lines in {V ...}, comments in {C ...}, the move
  // shown in *...*.
  const text = (html) => String(html)
    .replace(/<div class="variation">/g, ' {V ').replace(/<div class="comments">/g, ' {C ')
    .replace(/<\/div>/g, ' }').replace(/<span class="move current"[^>]*>([^<]*)<\/span>/g, '*$1*')
    .replace(/<[^>]+>/g, ' ').replace(/\s+/g, ' ').trim();

  test('side lines under the move they stand for, the row cut and black\'s move numbered again', () => {
    const { tree } = readPgn('{ start } 1. e4 e5 2. Nf3 { the usual } (2. f4 exf4 (2... d5 3. exd5) 3. Nf3) (2. Bc4) 2... Nc6 $1 3. Bb5 (3. Bc4 Bc5) a6 1-0');
    const d5 = tree.at([0, 0, 1, 1]);
    assert.equal(text(treeHtml(tree, d5)),
      '{C start } 1. e4 e5 2. Nf3 … {C the usual } {V 2. f4 exf4 ( 2... *d5* 3. exd5 ) 3. Nf3 } {V 2. Bc4 } '
      + '2. … Nc6! 3. Bb5 … {V 3. Bc4 Bc5 } 3. … a6 1-0');
    // black first, and a comment inside a side line
    const black = readPgn('[FEN "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"]\n\n1... Kd7 (1... Ke7 { back } 2. e4 Kd6) 2. e4 *').tree;
    assert.equal(text(treeHtml(black, black.root)), '1. … Kd7 {V 1... Ke7 back 2. e4 Kd6 } 2. e4');
    // a mate at the main line's end is its result
    const mate = readPgn('1. f3 e5 2. g4 Qh4# *').tree;
    assert.match(text(treeHtml(mate, mate.root)), /Qh4# 0-1$/);
  });

  test('names and tags escaped', () => {
    const html = String(tagsHtml(new Map([['White', 'A <b>'], ['Black', '?'], ['Event', 'Open'], ['Date', '2024.??.??'], ['Round', '-'], ['Result', '1/2-1/2']])));
    assert.match(html, /A &lt;b&gt;<\/span> – <span class="player">\?<\/span> <b>1\/2-1\/2<\/b>/);
    assert.match(html, /<div class="quiet where">Open, 2024\.\?\?\.\?\?<\/div>/);
    const tree = new MoveTree();
    tree.play(tree.root, 'e2e4').comments.push('<script>');
    assert.match(String(treeHtml(tree, tree.root)), /&lt;script&gt;/);
  });
});
