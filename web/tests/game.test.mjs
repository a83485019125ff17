// SPDX-License-Identifier: GPL-3.0-or-later
// The page's game model under Node: the end of a game and its reason, the
// engine's scores as a person reads them, the UCI the engine is sent, the
// PGN and a saved game.
//
//     node web/tests/game.test.mjs
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { parsePgn } from 'chessops/pgn';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import {
  CASTLING_DROPPED, Game, engineFenError, legalMove, positionFromFen, sanLine, scoreText, whiteScore,
} from '../src/game.js';
import { Uci, parseInfo } from '../src/uci.js';

const play = (game, line) => {
  for (const uci of line.split(' ')) game.play(uci);
  return game;
};

describe('the end of a game', () => {
  const cases = [
    ['checkmate', null, 'f2f3 e7e5 g2g4 d8h4', { result: '0-1', winner: 'black', reason: 'checkmate' }],
    ['stalemate', 'k7/8/1Q6/8/8/8/8/7K w - - 0 1', 'h1g1', { result: '1/2-1/2', reason: 'stalemate' }],
    ['insufficient material', '8/8/8/8/8/8/2p5/2K4k w - - 0 1', 'c1c2', { result: '1/2-1/2', reason: 'insufficient material' }],
    ['fifty moves', '8/8/8/3k4/8/8/3K4/6R1 w - - 99 80', 'g1g2', { result: '1/2-1/2', reason: 'fifty-move rule' }],
    ['threefold repetition', null, 'g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8', { result: '1/2-1/2', reason: 'threefold repetition' }],
  ];
  for (const [name, fen, line, outcome] of cases) {
    test(name, () => {
      const game = fen ? new Game(fen) : new Game();
      const moves = line.split(' ');
      for (const [i, uci] of moves.entries()) {
        assert.equal(game.outcome(), null, `not over before ${uci}`);
        game.play(uci);
        if (i < moves.length - 1) assert.equal(game.outcome(), null, `not over after ${uci}`);
      }
      assert.deepEqual(game.outcome(), outcome);
    });
  }

  test('a position twice only, or again after a pawn move, is no repetition', () => {
    const game = play(new Game(), 'g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1');
    assert.equal(game.outcome(), null);
    // The en passant square counts only when the capture can be made.
    const ep = play(new Game('4k3/8/8/8/4p3/8/3P4/4K3 w - - 0 1'), 'd2d4 e8d8 e1d1 d8e8 d1e1 e8d8 e1d1 d8e8 d1e1');
    assert.equal(ep.outcome(), null, 'the first position had a capture en passant');
    play(ep, 'e8d8 e1d1 d8e8 d1e1');
    assert.equal(ep.outcome().reason, 'threefold repetition');
  });

  test('a fallen clock loses, but not against a side that cannot mate', () => {
    const game = new Game();
    game.flag('white');
    assert.deepEqual(game.outcome(), { result: '0-1', winner: 'black', reason: 'time forfeit' });
    const bare = new Game('8/8/8/3k4/8/8/3K4/6R1 b - - 0 1');
    bare.play('d5e5');
    bare.flag('white');
    assert.equal(bare.outcome().result, '1/2-1/2');
    bare.undo();
    assert.equal(bare.outcome(), null, 'takeback lifts the forfeit');
  });
});

describe('moves', () => {
  test('UCI for castling is the king\'s two-square step, however the board gives it', () => {
    const fen = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
    for (const [uci, san] of [['e1g1', 'O-O'], ['e1c1', 'O-O-O'], ['e1h1', 'O-O'], ['e1a1', 'O-O-O']]) {
      const game = new Game(fen);
      assert.equal(game.play(uci), san, uci);
      assert.equal(game.moves[0].uci, uci.replace('h1', 'g1').replace('a1', 'c1'));
    }
  });

  test('illegal moves and promotions without a piece are refused', () => {
    const pos = positionFromFen('4k3/P7/8/8/8/8/8/4K3 w - - 0 1').pos;
    for (const uci of ['a7a8', 'a7a8k', 'e1e3', 'e8d8', 'e1g1', 'zz', '', 'a7b8q']) {
      assert.equal(legalMove(pos, uci), undefined, uci);
    }
    assert.ok(legalMove(pos, 'a7a8n'));
    assert.throws(() => new Game().play('e2e5'));
  });

  test('a promotion reaches the engine as UCI writes it: n, b, r, q', () => {
    for (const letter of 'nbrq') {
      const game = new Game('4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
      game.play(`b7b8${letter}`);
      assert.equal(game.moves[0].uci, `b7b8${letter}`);
      // and comes back from a saved game
      assert.equal(Game.fromJSON(JSON.parse(JSON.stringify(game))).moves[0].uci, `b7b8${letter}`);
    }
  });

  test('a principal variation in SAN stops at its first illegal move', () => {
    const pos = positionFromFen('r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3').pos;
    assert.equal(sanLine(pos, ['f1b5', 'a7a6', 'b5c6', 'd7c6', 'e1g1']), '3. Bb5 a6 4. Bxc6 dxc6 5. O-O');
    assert.equal(sanLine(pos, ['f1b5', 'a7a6', 'e2e4', 'd7d6']), '3. Bb5 a6');
    const black = positionFromFen('r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3').pos;
    assert.equal(sanLine(black, ['g8f6', 'd2d3']), '3... Nf6 4. d3');
  });
});

describe('the engine\'s score as a person reads it', () => {
  const cases = [
    // info words, side to move, text from white's side
    ['score cp 35', 'white', '+0.35'],
    ['score cp 35', 'black', '-0.35'],
    ['score cp 0', 'black', '0.00'],
    ['score cp -1234', 'white', '-12.34'],
    ['score cp 31999', 'white', 'mate in 1 for White'],
    ['score cp 31999', 'black', 'mate in 1 for Black'],
    ['score cp -31998', 'white', 'mate in 1 for Black'],
    ['score cp 31995', 'white', 'mate in 3 for White'],
    ['score cp -31994', 'black', 'mate in 3 for White'],
    ['score mate 2', 'black', 'mate in 2 for Black'],
    ['score mate -4', 'black', 'mate in 4 for White'],
  ];
  for (const [words, turn, text] of cases) {
    test(`${words}, ${turn} to move: ${text}`, () => {
      const info = parseInfo(`info depth 9 seldepth 12 multipv 1 ${words} nodes 1000 nps 50000 time 20 pv e2e4 e7e5`);
      assert.equal(scoreText(whiteScore(info, turn)), text);
    });
  }

  test('an info line\'s words', () => {
    assert.deepEqual(parseInfo('info depth 12 score cp -20 upperbound nodes 5000 nps 250000 time 20 pv d2d4 g8f6'),
      { depth: 12, cp: -20, bound: 'upperbound', nodes: 5000, nps: 250000, time: 20, pv: ['d2d4', 'g8f6'] });
    assert.equal(parseInfo('info string hello pv e2e4'), undefined);
    assert.deepEqual(parseInfo('info nps 1000 currmove e2e4 currmovenumber 3'), { nps: 1000, currmove: 'e2e4', currmovenumber: 3 });
  });
});

describe('the PGN', () => {
  test('the moves, the engine\'s scores as comments, a position\'s FEN, the result', () => {
    const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3';
    const game = new Game(fen);
    game.play('g8f6', { score: { cp: -15 }, depth: 10 });
    game.play('f3e5');
    game.play('c6e5', { score: { mate: -3 }, depth: 14 });
    const pgn = game.pgn({ White: 'You', Black: 'Pelimora "1.2"' });
    assert.match(pgn, /^\[FEN "r1bqkbnr\/pppp1ppp\/2n5\/4p3\/4P3\/5N2\/PPPP1PPP\/RNBQKB1R b KQkq - 3 3"\]$/m);
    assert.match(pgn, /3\.\.\. Nf6 \{-0\.15\/10\} 4\. Nxe5 Nxe5 \{-M3\/14\} \*/);
    const [parsed] = parsePgn(pgn);
    assert.equal(parsed.headers.get('Black'), 'Pelimora "1.2"');
    assert.equal(parsed.headers.get('SetUp'), '1');
    assert.deepEqual([...parsed.moves.mainline()].map((n) => n.san), ['Nf6', 'Nxe5', 'Nxe5']);
  });

  test('a finished game carries its result and, unless mate, why it ended', () => {
    const mate = play(new Game(), 'f2f3 e7e5 g2g4 d8h4').pgn();
    assert.match(mate, /\[Result "0-1"\]/);
    assert.match(mate, /1\. f3 e5 2\. g4 Qh4# 0-1\n$/);
    assert.match(mate, /\[Termination "normal"\]/);
    const draw = play(new Game(), 'g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8').pgn();
    assert.match(draw, /\[Termination "normal"\]/);
    assert.match(draw, / 1\/2-1\/2\n$/);
    const flagged = new Game();
    flagged.flag('white');
    assert.match(flagged.pgn(), /\[Termination "time forfeit"\]/);
    assert.doesNotMatch(new Game().pgn(), /Termination/, 'a game that goes on');
  });

  test('the Seven Tag Roster, in its order, whatever is given', () => {
    for (const headers of [{}, { White: 'You', Black: 'Pelimora', Date: '2026.12.25' }, { Event: 'Analysis' }]) {
      const tags = [...new Game().pgn(headers).matchAll(/^\[(\w+) /gm)].map((m) => m[1]);
      assert.deepEqual(tags, ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'], JSON.stringify(headers));
    }
  });

  test('long games wrap at 80 columns', () => {
    const game = new Game();
    for (let i = 0; i < 10; i++) play(game, 'g1f3 g8f6 f3g1 f6g8');
    for (const line of game.pgn().split('\n')) assert.ok(line.length < 80, line);
  });
});

describe('a saved game', () => {
  test('comes back with its moves, scores and forfeit', () => {
    const game = play(new Game(), 'e2e4 e7e5');
    game.play('g1f3', { score: { cp: 30 }, depth: 8 });
    game.flag('black');
    const back = Game.fromJSON(JSON.parse(JSON.stringify(game)));
    assert.deepEqual(back.moves, game.moves);
    assert.deepEqual(back.outcome(), game.outcome());
    assert.equal(back.pgn(), game.pgn());
  });

  test('one that does not replay is refused', () => {
    assert.throws(() => Game.fromJSON({ startFen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', moves: [{ uci: 'e2e5' }] }));
    assert.throws(() => Game.fromJSON({ startFen: 'garbage', moves: [] }));
  });
});

// The engine as the page runs it (make web builds it), under Node: what it
// says to each FEN, "position fen ..." then "isready".
const ENGINE = fileURLToPath(new URL('../../dist/web/pelimora.mjs', import.meta.url));

async function engineSays(fens) {
  const child = spawn(process.execPath, [ENGINE], { stdio: ['pipe', 'pipe', 'inherit'] });
  let text = '';
  child.stdout.on('data', (d) => { text += d; });
  for (const fen of fens) child.stdin.write(`position fen ${fen}\nisready\n`);
  child.stdin.end('quit\n');
  await new Promise((resolve) => child.on('close', resolve));
  const answers = text.split('readyok\n').slice(0, fens.length);
  return answers.map((a) => {
    const refused = a.match(/^info string invalid FEN \((.*)\); the position is unchanged$/m);
    const said = a.match(/^info string (.*)$/m);
    return { refused: refused ? refused[1] : null, said: !refused && said ? said[1] : null };
  });
}

// FENs of every kind of fault, and random changes of good ones.
function fensToTry() {
  const good = [
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
    'r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1',
    '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2',
    '4k3/1P5p/8/8/8/8/7P/4K3 w - - 0 1',
  ];
  const fens = [...good,
    'hello world', '', 'w', '8/8/8/8/8/8/8/8 w - - 0 1', '4k3/8/8/8/8/8/8/4K3',
    '4k3/8/8/8/8/8/8/4K3 w', '4k3/8/8/8/8/8/8/4K3 w KQ', '4k3/8/8/8/8/8/8/4K3 w KQ - 0 1',
    '4k3/8/8/8/8/8/8/4K3 w QK - 0 1', '4k3/8/8/8/8/8/8/4K3 w x - 0 1', '4k3/8/8/8/8/8/8/4K3 x - - 0 1',
    '4k3/8/8/8/8/8/8/4K3 wb - - 0 1', '4k3/8/8/8/8/8/8/4K3 w - z9 0 1', '4k3/8/8/8/8/8/8/4K3 w - e33 0 1',
    '4k3/8/8/8/8/8/8/4K3/8 w - - 0 1', '4k3/8/8/8/8/8/4K3 w - - 0 1', '4k4/8/8/8/8/8/8/4K3 w - - 0 1',
    '4k2/8/8/8/8/8/8/4K3 w - - 0 1', '4k3/8/8/8/8/8/8/4K3/ w - - 0 1', '4k3/8/8/8/8/8/8/4K2X w - - 0 1',
    '4k3/8/8/8/8/8/8/4K309 w - - 0 1', '4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1',
    '4k3/8/8/8/8/NNN5/NNNNNNNN/RNBQKBNR w - - 0 1', 'k6R/8/8/8/8/8/8/7K w - - 0 1',
    '4k3/8/8/8/8/8/8/3KK3 w - - 0 1', '8/8/8/8/8/8/8/4K3 w - - 0 1',
  ];
  let seed = 20261225;
  const rnd = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const alphabet = 'pnbrqkPNBRQK12345678/ wb-KQkqa-h0';
  for (let i = 0; i < 400; i++) {
    let f = good[rnd(good.length)];
    for (let k = 1 + rnd(3); k > 0; k--) {
      const at = rnd(f.length + 1);
      const c = alphabet[rnd(alphabet.length)];
      const how = rnd(3);
      f = how === 0 ? f.slice(0, at) + f.slice(at + 1) : how === 1 ? f.slice(0, at) + c + f.slice(at) : f.slice(0, at) + c + f.slice(at + 1);
    }
    fens.push(f);
  }
  // The engine reads no empty command line as a position.
  return fens.filter((f) => f.trim() && !/\bmoves\b/.test(f));
}

describe('a FEN the engine refuses', () => {
  test('the page refuses it too, in the engine\'s words, and says what the engine says of the rest', {
    skip: !fs.existsSync(ENGINE) && 'dist/web/pelimora.mjs is missing (make web builds it)',
  }, async () => {
    const fens = fensToTry();
    const said = await engineSays(fens);
    fens.forEach((fen, i) => {
      assert.equal(engineFenError(fen) ?? null, said[i].refused, fen);
      const page = positionFromFen(fen);
      // What the engine refuses the page refuses; it may refuse more (a
      // pawn on the last rank, a check no move can give).
      if (said[i].refused) assert.equal(page.error, `This FEN cannot be played: ${said[i].refused}.`, fen);
      else if (!page.error) {
        assert.equal(page.note ? CASTLING_DROPPED : null, said[i].said, `${fen}: the castling rights`);
      }
    });
  });
});

describe('the UCI conversation', () => {
  // A search whose position the engine refuses: its words come back with
  // the bestmove, and its lines, another position's, are not handed on.
  const cases = [
    ['info string invalid FEN (a side has more than sixteen pieces or more than eight pawns); the position is unchanged',
      'invalid FEN (a side has more than sixteen pieces or more than eight pawns); the position is unchanged'],
    ['info string illegal move e2e5; the moves from it on are ignored', 'illegal move e2e5; the moves from it on are ignored'],
    ['info string malformed move zz; the moves from it on are ignored', 'malformed move zz; the moves from it on are ignored'],
    ['info string castling rights without their king and rook in place are ignored', undefined],
  ];
  for (const [line, refusal] of cases) {
    test(line.slice(12, 40), async () => {
      const sent = [];
      const uci = new Uci((l) => sent.push(l));
      const infos = [];
      const done = uci.go('4k3/8/8/8/8/8/8/4K3 w - - 0 1', ['e1e2'], 'depth 2', (info) => infos.push(info));
      await new Promise((resolve) => setTimeout(resolve, 0));
      assert.deepEqual(sent, ['position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2', 'go depth 2']);
      uci.receive(line);
      uci.receive('info depth 1 score cp 20 pv e2e3');
      uci.receive('bestmove e2e3');
      const result = await done;
      assert.equal(result.refusal, refusal);
      assert.equal(infos.length, refusal ? 0 : 1);
    });
  }
});
