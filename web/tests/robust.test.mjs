// SPDX-License-Identifier: GPL-3.0-or-later
// What the page is handed rather than makes, under Node: games of 20,000
// plies through the PGN reader, the move tree and their save and restore;
// the reader of the saved record, field by field; the one way the page
// writes HTML; PGNs as lichess and chess.com export them (fixtures/), a
// file of several games, and errors that quote little of a large text.
//
//     node web/tests/robust.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Game, INITIAL_FEN } from '../src/game.js';
import { MoveTree } from '../src/tree.js';
import { pgnGames, readPgn } from '../src/pgnimport.js';
import { readShareHash, shareHash } from '../src/share.js';
import { html, esc, join } from '../src/html.js';
import { pgnClockText, tagsHtml, treeHtml } from '../src/treeview.js';
import { Refused } from '../src/checks.js';
import { resetAll, restore, restoreFrom } from '../src/storage.js';
import { state } from '../src/state.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixture = (name) => fs.readFileSync(path.join(here, 'fixtures', name), 'utf8');

// Knights out and back: a legal game as long as one likes (no rule of the
// page ends it; the tree and the reader play on after a repetition).
const SHUFFLE = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
const SHUFFLE_SAN = ['Nf3', 'Nf6', 'Ng1', 'Ng8'];
const shuffleUci = (n) => Array.from({ length: n }, (_, i) => SHUFFLE[i % 4]);
function shufflePgn(n) {
  const words = [];
  for (let i = 0; i < n; i++) {
    if (i % 2 === 0) words.push(`${i / 2 + 1}.`);
    words.push(SHUFFLE_SAN[i % 4]);
  }
  return `[Event "Long"]\n\n${words.join(' ')} *\n`;
}
const ucis = (nodes) => nodes.map((n) => n.uci);

describe('a game of 20,000 plies', () => {
  const N = 20000;

  test('through the PGN reader, the tree, its PGN, its save and restore, and a link', () => {
    const read = readPgn(shufflePgn(N));
    assert.equal(read.error, undefined);
    const { tree } = read;
    assert.equal(tree.mainline().length, N);
    // Saved as the page saves it: through JSON text.
    const saved = JSON.parse(JSON.stringify(tree.toJSON()));
    const back = MoveTree.fromJSON(saved);
    assert.deepEqual(ucis(back.mainline()), shuffleUci(N));
    const again = readPgn(back.pgn());
    assert.equal(again.tree.mainline().length, N);
    // The move list and the link.
    assert.equal((String(treeHtml(back, back.end(back.root))).match(/class="move/g) || []).length, N);
    const link = readShareHash(shareHash(back, back.end(back.root)));
    assert.equal(link.error, undefined);
    assert.equal(link.node.ply, N);
  });

  test('as a game of the page, saved and restored; as a tree; deleted from its middle', () => {
    const game = new Game();
    for (const uci of shuffleUci(N)) game.play(uci);
    const back = Game.fromJSON(JSON.parse(JSON.stringify(game.toJSON())));
    assert.equal(back.ply, N);
    const tree = MoveTree.fromGame(back);
    const middle = tree.mainline()[99];
    tree.remove(middle);
    assert.equal(tree.mainline().length, 99);
    assert.equal(tree.byId.size, 100);
  });

  test('a side line of 20,000 plies, and the nested record of an older page as deep', () => {
    const tree = new MoveTree();
    const e4 = tree.play(tree.root, 'e2e4');
    tree.play(e4, 'e7e5');
    // A side line at black's first move: ...Nf6 Nf3 Ng8 Ng1 ... from e4.
    let n = tree.play(e4, 'g8f6');
    for (let i = 1; i < N; i++) n = tree.play(n, ['g1f3', 'f6g8', 'f3g1', 'g8f6'][(i - 1) % 4]);
    assert.equal(n.ply, N + 1);
    assert.match(String(treeHtml(tree, n)), /class="move current"/);
    const back = MoveTree.fromJSON(JSON.parse(JSON.stringify(tree.toJSON())));
    assert.equal(back.end(back.root.children[0].children[1]).ply, N + 1);
    assert.equal(readPgn(back.pgn()).tree.byId.size, tree.byId.size);
    // { uci, children: [{ uci, children: [...] }] }, 20,000 deep, as earlier pages saved it.
    let nested;
    for (const uci of shuffleUci(N).reverse()) nested = nested ? { uci, children: [nested] } : { uci };
    const old = MoveTree.fromJSON({ startFen: INITIAL_FEN, children: [nested] });
    assert.equal(old.mainline().length, N);
  });
});

describe('the move tree', () => {
  test('after remove(node) no id below it is found, and every other id is', () => {
    const { tree } = readPgn('1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) d6) (1... e6 2. d4) 2. Nf3 Nc6 (2... d6 3. d4) 3. Bb5 *');
    const e5 = tree.root.children[0].children[0];
    const gone = tree.below(e5);
    assert.equal(gone.length, 6, 'e5 Nf3 Nc6 Bb5 d6 d4');
    const kept = [...tree.byId.values()].filter((n) => !gone.includes(n));
    assert.equal(tree.remove(e5), tree.root.children[0]);
    for (const n of gone) assert.equal(tree.get(n.id), undefined, `${n.san} (${n.id}) is gone`);
    for (const n of kept) assert.equal(tree.get(n.id), n, `${n.san || 'the root'} is kept`);
    assert.equal(tree.byId.size, kept.length);
    assert.equal(tree.remove(tree.root), undefined);
  });
});

describe('saved games and trees read back', () => {
  const good = () => ({
    startFen: INITIAL_FEN,
    moves: [{ uci: 'e2e4', san: 'e4' }, { uci: 'e7e5', san: 'e5', score: { cp: 20 }, depth: 10 }],
    forfeit: null,
  });

  test('a game: each field that is not as saved is refused in words; only the fields used are kept', () => {
    const cases = [
      // change, words
      [(g) => { g.moves[1].uci = 'e7e4'; }, /its move 2, e7e4, is not legal/],
      [(g) => { g.moves[1].uci = '<b>'; }, /its move 2 is not a move/],
      [(g) => { g.moves[1].depth = '1"><img src=x onerror=alert(1)>'; }, /its move 2's depth is not a number/],
      [(g) => { g.moves[1].score = { cp: 'NaN' }; }, /its move 2's score is not a number/],
      [(g) => { g.moves[1].score = { mate: 1e308 }; }, /mate is not from/],
      [(g) => { g.moves = {}; }, /its moves is not a list/],
      [(g) => { g.startFen = 42; }, /its start position is not text/],
      [(g) => { g.startFen = 'x'.repeat(300); }, /longer than 200/],
      [(g) => { g.startFen = '8/8/8/8/8/8/8/8 w - - 0 1'; }, /its start position cannot be played/],
      [(g) => { g.forfeit = { result: '1-0', winner: 'black', reason: 'resignation' }; }, /winner and its result/],
      [(g) => { g.forfeit = { result: '2-0', reason: 'x' }; }, /its result is none of/],
      [(g) => { g.forfeit = { result: '0-1', winner: 'black', reason: '' }; }, /no reason/],
      [(g) => { g.forfeit = 'resigned'; }, /its end is not a record/],
    ];
    for (const [change, words] of cases) {
      const g = good();
      change(g);
      assert.throws(() => Game.fromJSON(g), (e) => e instanceof Refused && words.test(e.message), String(change));
    }
    assert.throws(() => Game.fromJSON(null), /the game is not a record/);
    const g = good();
    g.moves[0].onclick = 'alert(1)';
    g.moves[0].score = null;
    g.moves[1].uci = 'e7e5';
    const back = Game.fromJSON(g);
    assert.deepEqual(back.moves[0], { uci: 'e2e4', san: 'e4' });
    assert.deepEqual(back.moves[1], { uci: 'e7e5', san: 'e5', score: { cp: 20 }, depth: 10 });
    // Earlier pages wrote a knight promotion as "b7b8k".
    const promo = Game.fromJSON({ startFen: '8/1P6/8/8/8/8/8/k6K w - - 0 1', moves: [{ uci: 'b7b8k' }] });
    assert.equal(promo.moves[0].san, 'b8=N');
  });

  test('a tree: the same, for its tags, comments, marks, clocks and places', () => {
    const good = () => readPgn('[White "Ann"]\n\n1. e4 { [%clk 0:05:00] [%eval 0.3] [%cal Gg1f3] good } e5 (1... c5) 2. Nf3 *').tree.toJSON();
    const cases = [
      [(t) => { t.headers = [['White']]; }, /its tag 1's value is not text/],
      [(t) => { t.headers = 'White'; }, /its tags is not a list/],
      [(t) => { t.comments = [{}]; }, /its comments' entry 1 is not text/],
      [(t) => { t.nodes[0].nags = ['<b>']; }, /its move 1's mark is not a number/],
      [(t) => { t.nodes[0].clock = Infinity; }, /its move 1's clock is not a number/],
      [(t) => { t.nodes[0].clock = -5; }, /its move 1's clock is not from 0/],
      [(t) => { t.nodes[0].eval = { score: { cp: '1' } }; }, /its move 1's evaluation is not a number/],
      [(t) => { t.nodes[0].shapes = [{ orig: 'z9', brush: 'green' }]; }, /is not a square/],
      [(t) => { t.nodes[0].shapes = [{ orig: 'e4', brush: 'url(x)' }]; }, /colour is unknown/],
      [(t) => { t.nodes[2].parent = 5; }, /its move 3's place is not from -1 to 1/],
      [(t) => { t.nodes[2].uci = t.nodes[1].uci; t.nodes[2].parent = 0; }, /is there twice/],
      [(t) => { t.nodes = [{ uci: 'e2e5' }]; }, /its move 1, e2e5, is not legal/],
    ];
    for (const [change, words] of cases) {
      const t = good();
      change(t);
      assert.throws(() => MoveTree.fromJSON(t), (e) => e instanceof Refused && words.test(e.message), String(change));
    }
    const back = MoveTree.fromJSON(good());
    const e4 = back.mainline()[0];
    assert.deepEqual([e4.comments, e4.clock, e4.eval, e4.shapes],
      [['good'], 300000, { score: { cp: 30 } }, [{ orig: 'g1', dest: 'f3', brush: 'green' }]]);
    assert.equal(back.root.children[0].children[1].san, 'c5');
  });
});

describe('the reader of the saved page', () => {
  // The record the page saves, for the parts of storage.js itself.
  const record = () => ({
    game: { startFen: INITIAL_FEN, moves: [{ uci: 'e2e4', san: 'e4' }, { uci: 'e7e5', san: 'e5' }], forfeit: null },
    human: 'black',
    level: 'elo1200',
    gameLevel: 'elo1200',
    clock: { white: 290000, black: 295000, inc: 3000 },
    orientation: 'black',
    coordinates: false,
  });
  const read = () => ({
    game: state.game.moves.map((m) => m.uci).join(' '),
    human: state.human,
    level: state.level,
    gameLevel: state.gameLevel,
    clock: state.clock,
    orientation: state.orientation,
    coordinates: state.coordinates,
  });
  const DEFAULTS = { game: '', human: 'white', level: 'full', gameLevel: undefined, clock: null, orientation: 'white', coordinates: true };
  const KEPT = { game: 'e2e4 e7e5', human: 'black', level: 'elo1200', gameLevel: 'elo1200', clock: { white: 290000, black: 295000, inc: 3000 }, orientation: 'black', coordinates: false };
  const LABEL = {
    game: 'the game', human: 'the side you play', level: 'the level', gameLevel: 'the level of the game',
    clock: 'the clock', orientation: 'the side the board is seen from', coordinates: 'the coordinates switch',
  };
  const SPOILS = {
    deleted: undefined, null: null, string: '<img src=x onerror=alert(1)>', huge: 1e308, object: { '<b>': 1 },
  };
  // The spoils each field takes as a value of its own (deleted: the default).
  const FIELDS = [
    [['game'], ['deleted']],
    [['game', 'startFen'], ['deleted']],
    [['game', 'moves'], []],
    [['game', 'moves', 1, 'uci'], []],
    [['game', 'forfeit'], ['deleted', 'null']],
    [['human'], ['deleted']],
    [['level'], ['deleted']],
    [['gameLevel'], ['deleted']],
    [['clock'], ['deleted', 'null']],
    [['clock', 'white'], []],
    [['clock', 'inc'], []],
    [['orientation'], ['deleted']],
    [['coordinates'], ['deleted']],
  ];

  test('each field spoiled in turn: its part is left out and named, the rest kept, nothing thrown', () => {
    for (const [where, takes] of FIELDS) {
      for (const [how, value] of Object.entries(SPOILS)) {
        resetAll();
        const data = record();
        let at = data;
        for (const k of where.slice(0, -1)) at = at[k];
        if (value === undefined) delete at[where[where.length - 1]];
        else at[where[where.length - 1]] = value;
        const notice = restoreFrom(data);
        const part = where[0];
        const name = `${where.join('.')} ${how}`;
        const got = read();
        if (takes.includes(how)) {
          assert.equal(notice, null, name);
        } else {
          assert.match(notice, /^Part of the saved page could not be read back and was left out: /, name);
          assert.ok(notice.includes(`${LABEL[part]} (`), `${name}: ${notice}`);
          assert.ok(!/<img|<b>/.test(notice), `${name}: the notice quotes no value: ${notice}`);
          assert.deepEqual(got[part], DEFAULTS[part], name);
        }
        for (const other of Object.keys(KEPT)) {
          if (other !== part) assert.deepEqual(got[other], KEPT[other], `${name}: ${other} kept`);
        }
      }
    }
    resetAll();
  });

  test('a record that is no record, text that is no JSON, a storage that throws: a notice, never an error', () => {
    for (const data of [null, 'text', 42, [record()]]) {
      assert.match(restoreFrom(data), /could not be read back \(it is not a record\)/);
    }
    const stores = [
      { text: '{"game": ', words: /could not be read back \(.*JSON/ },
      { text: null, words: null },
      { fails: true, words: /could not be read back \(denied\)/ },
    ];
    for (const s of stores) {
      globalThis.localStorage = {
        getItem: () => {
          if (s.fails) throw new Error('denied');
          return s.text;
        },
      };
      const notice = restore();
      if (s.words) assert.match(notice, s.words);
      else assert.equal(notice, null);
    }
    delete globalThis.localStorage;
    resetAll();
  });
});

describe('html', () => {
  test('every value put in is text, unless made by html itself', () => {
    const evil = `<img src=x onerror="alert('1')"> & `;
    assert.equal(esc(evil), '&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt; &amp; ');
    const inner = html`<b>${evil}</b>`;
    assert.equal(String(html`<p title="${evil}">${inner}${[html`<i>${1}</i>`, '<u>']}${null}${false}${undefined}${0}</p>`),
      `<p title="${esc(evil)}"><b>${esc(evil)}</b><i>1</i>&lt;u&gt;0</p>`);
    assert.equal(String(join([html`<a>`, '', html``, 'x<'])), '<a> x&lt;');
  });

  test('markup in the tags, comments and names of a PGN stays text in the move list and the tags', () => {
    const evil = '<img src=x onerror=alert(1)>';
    const pgn = `[White "${evil}"]\n[Black "\\" onmouseover=\\"alert(2)"]\n[Event "<script>alert(3)</script>"]\n[X "${evil}"]\n\n`
      + `{ ${evil} } 1. e4 { <script>x</script> } e5 (1... c5 { <iframe> } 2. Nf3) 2. Nf3 $1 *`;
    const { tree } = readPgn(pgn);
    const out = String(treeHtml(tree, tree.mainline()[0])) + String(tagsHtml(tree.headers));
    assert.doesNotMatch(out, /<(img|script|iframe)/);
    assert.doesNotMatch(out, /" onmouseover="/);
    assert.match(out, /&lt;img src=x onerror=alert\(1\)&gt;/);
  });
});

describe('PGNs as lichess and chess.com export them', () => {
  test('lichess: clocks, evaluations and marks read as data; the annotations kept as words', () => {
    const { tree, error, games } = readPgn(fixture('lichess.pgn'));
    assert.equal(error, undefined);
    assert.equal(games, 1);
    const line = tree.mainline();
    assert.equal(line.length, 43);
    assert.ok(line.every((n) => Number.isFinite(n.clock) && n.eval), 'a clock and an evaluation on every move');
    assert.deepEqual([line[0].clock, line[0].eval, line[1].clock], [300000, { score: { cp: 36 } }, 299000]);
    assert.deepEqual(line[42].eval, { score: { mate: 4 } });
    assert.deepEqual(line[4].shapes, [
      { orig: 'f7', brush: 'green' }, { orig: 'c4', dest: 'f7', brush: 'green' }, { orig: 'd8', dest: 'h4', brush: 'red' },
    ]);
    const said = [...tree.byId.values()].flatMap((n) => [...n.comments, ...n.startingComments]);
    assert.deepEqual(said, ['(0.10 → -0.45) Inaccuracy. O-O was best.', '(1.20 → 2.50) Mistake. Rxa4 was best.']);
    const list = String(treeHtml(tree, tree.root));
    assert.doesNotMatch(list, /\[%/);
    assert.equal((list.match(/class="clk"/g) || []).length, 43);
    assert.match(list, /<span class="clk">5:00<\/span>/);
    // The export says it all again, and reads back the same.
    const again = readPgn(tree.pgn()).tree.mainline();
    assert.deepEqual(again.map((n) => [n.clock, n.eval, n.shapes]), line.map((n) => [n.clock, n.eval, n.shapes]));
  });

  test('chess.com: two games listed with their players, each opened, clocks with tenths', () => {
    const text = fixture('chesscom.pgn');
    assert.deepEqual(pgnGames(text).map((g) => [g.index, g.white, g.black, g.result, g.date]), [
      [0, 'TheQuietestKnightOfTheNorthernKingdomsXYZ', 'pawnstormer_2000', '1-0', '2026.12.31'],
      [1, 'pawnstormer_2000', 'Bobby_Tables<script>', '1-0', '2026.12.31'],
    ]);
    const first = readPgn(text);
    assert.deepEqual([first.games, first.index, first.tree.mainline().length], [2, 0, 36]);
    assert.equal(first.tree.mainline()[0].clock, 180700);
    const second = readPgn(text, 1);
    assert.deepEqual([second.games, second.index, second.tree.mainline().length], [2, 1, 81]);
    assert.equal(second.tree.headers.get('Black'), 'Bobby_Tables<script>');
    assert.ok(second.tree.mainline().every((n) => !n.comments.length && n.clock !== undefined));
    assert.match(readPgn(text, 2).error, /holds 2 games: there is no game 3/);
    assert.deepEqual([pgnClockText(180700), pgnClockText(9400), pgnClockText(3723000)], ['3:00', '0:09.4', '1:02:03']);
  });

  test('a game of several that cannot be read does not stop the others; its error is where it is', () => {
    const text = '[Event "one"]\n\n1. e4 hello *\n\n[Event "two"]\n\n1. d4 d5 *\n\n[Event "three"]\n\n1. e4 e5 2. Ke3 *\n';
    assert.equal(readPgn(text, 1).tree.mainline().length, 2);
    assert.match(readPgn(text, 0).error, /^This PGN cannot be read\. Line 3, column 7: "hello" is not a move/);
    const third = readPgn(text, 2);
    assert.match(third.error, /Line 11, column 13: 2\. Ke3 is not a legal move/);
    assert.equal(pgnGames(text).length, 3);
  });

  test('an error quotes at most about 40 characters of the text, however large it is', () => {
    const big = 'x'.repeat(1 << 20);
    const cases = [
      [`1. e4 ${big} *`, 1, 7],
      [`[Event "a"]\n\n1. e4 e5\n[Site "${big}`, 4, 1],
      [`[Variant "${big}"]\n\n1. e4 *`, undefined, undefined],
      [`1. e4 e5 2. Qxf7${'a'.repeat(100000)} *`, 1, 17],
    ];
    for (const [text, line, column] of cases) {
      const r = readPgn(text);
      assert.ok(r.error, text.slice(0, 30));
      assert.ok(r.error.length < 200, `${r.error.length} characters: ${r.error.slice(0, 100)}`);
      assert.equal(r.line, line);
      assert.equal(r.column, column);
    }
  });
});
