// SPDX-License-Identifier: GPL-3.0-or-later
// The game on the page, without the page: its positions, moves in SAN and
// UCI, how it ended, the engine's scores and the PGN. Rules come from
// chessops; nothing here touches the DOM, so Node runs it as well.
import { Chess, castlingSide } from 'chessops/chess';
import { attacks } from 'chessops/attacks';
import { parseBoardFen, parseFen, makeFen, INITIAL_FEN } from 'chessops/fen';
import { parseUci, makeSquare, squareFile } from 'chessops/util';
import { makeSan } from 'chessops/san';
import {
  array, integer, object, oneOf, optional, refuse, score as checkScore, string, uci as checkUci,
} from './checks.js';
import { openingOf } from './openings.js';

export { INITIAL_FEN };

// chessops' words for what it cannot play, for what the engine's own
// check (engineFenError) lets through.
const FEN_ERRORS = {
  ERR_FEN: 'it does not have the parts of a FEN',
  ERR_BOARD: 'the board part is not eight ranks of eight squares',
  ERR_POCKETS: 'it has pockets, which chess has not',
  ERR_TURN: 'the side to move is neither w nor b',
  ERR_CASTLING: 'the castling rights do not fit the board',
  ERR_EP_SQUARE: 'the en passant square is not a square',
  ERR_HALFMOVES: 'the halfmove clock is not a number',
  ERR_FULLMOVES: 'the move number is not a number',
  ERR_EMPTY: 'the board is empty',
  ERR_KINGS: 'each side needs exactly one king',
  ERR_PAWNS_ON_BACKRANK: 'a pawn stands on the first or last rank',
  ERR_OPPOSITE_CHECK: 'the side not to move is in check',
  ERR_IMPOSSIBLE_CHECK: 'the check on the board cannot have come from a move',
  ERR_VARIANT: 'it is not a position of chess',
};

// What the engine says of a FEN it keeps, without its rights to castle.
export const CASTLING_DROPPED = 'castling rights without their king and rook in place are ignored';

// { pos, note? } for a position that can be played, else { error } in
// words. The engine's own refusals come first, in its words; note is what
// the engine says of a FEN it takes with a change (castling rights dropped).
export function positionFromFen(text) {
  const fen = String(text).trim().replace(/\s+/g, ' ');
  if (!fen) return { error: 'The FEN is empty.' };
  const refused = engineFenError(fen);
  if (refused) return { error: `This FEN cannot be played: ${refused}.` };
  const setup = parseFen(fen);
  if (setup.isErr) return { error: `This FEN cannot be played: ${describe(setup.error)}.` };
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return { error: `This FEN cannot be played: ${describe(pos.error)}.` };
  const dropped = !setup.value.castlingRights.equals(pos.value.castles.castlingRights);
  return dropped ? { pos: pos.value, note: `${CASTLING_DROPPED[0].toUpperCase()}${CASTLING_DROPPED.slice(1)}.` } : { pos: pos.value };
}

function describe(error) {
  return FEN_ERRORS[error.message] || error.message;
}

// Why the engine refuses a FEN (its words in "info string invalid FEN (...)"),
// or null when it takes it: the same walk over the text as its loader's.
export function engineFenError(text) {
  // The engine reads the FEN's words each followed by a blank.
  const fen = `${text.trim().split(/\s+/).join(' ')} `;
  let i = 0;
  const at = () => fen[i] ?? '';
  const side = { white: 0, black: 0 };
  const counts = { P: 0, p: 0, K: 0, k: 0 };
  for (let r = 7; r >= 0; r--) {
    let f = 0;
    while (f < 8) {
      const ch = at();
      if (ch >= '1' && ch <= '8') {
        if (f + Number(ch) > 8) return 'a rank of the placement has more than eight squares';
        f += Number(ch);
      } else if ('PpNnBbRrQqKk'.includes(ch) && ch) {
        side[ch === ch.toUpperCase() ? 'white' : 'black']++;
        if (ch in counts) counts[ch]++;
        f++;
      } else if (ch === '/' || ch === ' ' || ch === '') {
        return ch === '' ? 'the text ends inside the placement' : 'a rank of the placement has fewer than eight squares';
      } else {
        return 'the placement holds a letter outside PpNnBbRrQqKk';
      }
      i++;
    }
    const sep = at();
    if (sep !== (r > 0 ? '/' : ' ')) {
      if (sep === '') return r > 0 ? 'the text ends inside the placement' : 'the side to move is missing';
      if (r > 0 && sep === ' ') return 'the placement has fewer than eight ranks';
      if (r === 0 && sep === '/') return 'the placement has more than eight ranks';
      return 'a rank of the placement has more than eight squares';
    }
    i++;
  }
  if (at() !== 'w' && at() !== 'b') return at() === '' ? 'the side to move is missing' : 'the side to move is neither w nor b';
  i++;
  if (at() !== ' ') return at() === '' ? 'the castling field is missing' : 'the side to move is neither w nor b';
  i++;
  if (at() === '-') {
    i++;
  } else {
    const start = i;
    for (const c of 'KQkq') if (at() === c) i++;
    if (i === start) return at() === '' ? 'the castling field is missing' : 'the castling field is neither - nor letters of KQkq';
  }
  if (at() !== ' ') return at() === '' ? 'the en-passant field is missing' : 'the castling field is neither - nor letters of KQkq in that order';
  i++;
  if (at() === '-') i++;
  else if (at() === '') return 'the en-passant field is missing';
  else {
    if (!(at() >= 'a' && at() <= 'h') || !(fen[i + 1] >= '1' && fen[i + 1] <= '8')) return 'the en-passant square is off the board';
    i += 2;
  }
  if (at() !== ' ' && at() !== '') return 'the en-passant field is neither - nor a square';
  if (counts.K !== 1 || counts.k !== 1) return 'each side needs exactly one king';
  if (side.white > 16 || side.black > 16 || counts.P > 8 || counts.p > 8) {
    return 'a side has more than sixteen pieces or more than eight pawns';
  }
  // The placement has been read, so chessops reads it as well.
  const board = parseBoardFen(fen.slice(0, fen.indexOf(' '))).unwrap();
  const turn = fen[fen.indexOf(' ') + 1] === 'w' ? 'white' : 'black';
  const king = board.kingOf(turn === 'white' ? 'black' : 'white');
  for (const sq of board[turn]) {
    if (attacks(board.get(sq), sq, board.occupied).has(king)) return 'the side not to move is in check';
  }
  return null;
}

export const fenOf = (pos) => makeFen(pos.toSetup());

// The part of the FEN that makes two positions the same for repetition:
// board, side to move, castling rights and an en passant capture that can
// really be made (chessops writes only such a square).
const repetitionKey = (pos) => fenOf(pos).split(' ').slice(0, 4).join(' ');

const PROMOTION_LETTER = { queen: 'q', rook: 'r', bishop: 'b', knight: 'n' };

// The move as UCI writes it, castling as the king's two-square step.
export function uciOf(pos, move) {
  let to = move.to;
  const side = castlingSide(pos, move);
  if (side) to = move.from + (side === 'h' ? 2 : -2);
  return makeSquare(move.from) + makeSquare(to) + (move.promotion ? PROMOTION_LETTER[move.promotion] : '');
}

// A UCI move that is legal in pos, as a chessops move, else undefined.
export function legalMove(pos, uci) {
  const move = parseUci(uci);
  if (!move || !('from' in move)) return undefined;
  if (move.promotion === 'king') return undefined;
  const piece = pos.board.get(move.from);
  if (!piece || piece.color !== pos.turn) return undefined;
  // A pawn that reaches the last rank must name its piece, and only it may.
  const last = (pos.turn === 'white' ? 7 : 0);
  const promotes = piece.role === 'pawn' && (move.to >> 3) === last;
  if (promotes !== Boolean(move.promotion)) return undefined;
  if (piece.role === 'king' && Math.abs(squareFile(move.from) - squareFile(move.to)) === 2) {
    // e1g1: chessops takes the king onto the rook's square as castling.
    const rook = castlingRook(pos, move);
    if (rook === undefined) return undefined;
    const castle = { from: move.from, to: rook };
    return pos.isLegal(castle) ? castle : undefined;
  }
  return pos.isLegal(move) ? move : undefined;
}

function castlingRook(pos, move) {
  const side = move.to > move.from ? 'h' : 'a';
  return pos.castles.rook[pos.turn][side];
}

// The principal variation in SAN, as far as its moves are legal, with move
// numbers: "12. Nf3 Nc6 13. O-O" or "12... Nc6 13. O-O".
export function sanLine(pos, ucis) {
  const p = pos.clone();
  const out = [];
  for (const uci of ucis) {
    const move = legalMove(p, uci);
    if (!move) break;
    if (p.turn === 'white') out.push(`${p.fullmoves}.`);
    else if (!out.length) out.push(`${p.fullmoves}...`);
    out.push(makeSan(p, move));
    p.play(move);
  }
  return out.join(' ');
}

// The engine writes a mate as centipawns near 32000: 32000 - n is a mate in
// n plies for the side to move, -(32000 - n) a mate against it.
const MATE = 32000;
const MATE_BOUND = MATE - 1000;

// A score as the engine wrote it (from the side to move) made into one from
// white's side: { cp } or { mate } (moves, positive when white mates).
export function whiteScore(info, turn) {
  const sign = turn === 'white' ? 1 : -1;
  if (info.mate !== undefined) return { mate: sign * info.mate };
  if (info.cp === undefined) return undefined;
  const cp = info.cp;
  if (Math.abs(cp) >= MATE_BOUND) {
    const plies = MATE - Math.abs(cp);
    const moves = Math.max(1, Math.ceil(plies / 2));
    return { mate: sign * Math.sign(cp) * moves };
  }
  return { cp: sign * cp };
}

// "+0.35", "-1.20", "0.00"; "mate in 3 for White".
export function scoreText(score) {
  if (!score) return '';
  if (score.mate !== undefined) {
    const side = score.mate > 0 ? 'White' : 'Black';
    return `mate in ${Math.abs(score.mate)} for ${side}`;
  }
  return pawns(score.cp);
}

function pawns(cp) {
  if (cp === 0) return '0.00';
  return (cp > 0 ? '+' : '-') + (Math.abs(cp) / 100).toFixed(2);
}

// The short form the PGN and the graph's labels carry: "+0.35", "+M3", "-M2".
export function scoreShort(score) {
  if (!score) return '';
  if (score.mate !== undefined) return (score.mate > 0 ? '+M' : '-M') + Math.abs(score.mate);
  return pawns(score.cp);
}

// A score on a scale of -1 (black wins) to 1 (white wins), for the graph.
export function scoreScale(score) {
  if (!score) return 0;
  if (score.mate !== undefined) return Math.sign(score.mate);
  return 2 / (1 + Math.exp(-0.004 * score.cp)) - 1;
}

const RESULT_TEXT = { white: '1-0', black: '0-1' };

// PGN's Termination tag for the reasons that are not "normal".
const TERMINATION = {
  'time forfeit': 'time forfeit',
  'time forfeit against insufficient material': 'time forfeit',
  aborted: 'unterminated',
};

export class Game {
  constructor(startFen = INITIAL_FEN) {
    const start = positionFromFen(startFen);
    if (start.error) throw new Error(start.error);
    this.startFen = fenOf(start.pos);
    this.positions = [start.pos];
    // { uci, san, score?, depth? } for each move played.
    this.moves = [];
    // Set when a clock falls: { winner, reason }.
    this.forfeit = null;
  }

  get ply() {
    return this.moves.length;
  }

  position(ply = this.moves.length) {
    return this.positions[ply];
  }

  get turn() {
    return this.position().turn;
  }

  // Plays a legal UCI move and returns its SAN; throws on an illegal one.
  play(uci, extra = {}) {
    const pos = this.position();
    const move = legalMove(pos, uci);
    if (!move) throw new Error(`illegal move ${uci} in ${fenOf(pos)}`);
    const san = makeSan(pos, move);
    const next = pos.clone();
    next.play(move);
    this.positions.push(next);
    this.moves.push({ uci: uciOf(pos, move), san, ...extra });
    return san;
  }

  undo() {
    if (!this.moves.length) return;
    this.moves.pop();
    this.positions.pop();
    this.forfeit = null;
  }

  // From and to squares of the move that led to ply, for the board.
  lastMove(ply = this.moves.length) {
    if (!ply) return undefined;
    const uci = this.moves[ply - 1].uci;
    return [uci.slice(0, 2), uci.slice(2, 4)];
  }

  // How the game ended: { result, winner?, reason }, or null while it goes on.
  outcome() {
    if (this.forfeit) return this.forfeit;
    const pos = this.position();
    if (pos.isCheckmate()) {
      const winner = pos.turn === 'white' ? 'black' : 'white';
      return { result: RESULT_TEXT[winner], winner, reason: 'checkmate' };
    }
    if (pos.isStalemate()) return draw('stalemate');
    if (pos.isInsufficientMaterial()) return draw('insufficient material');
    if (pos.halfmoves >= 100) return draw('fifty-move rule');
    const key = repetitionKey(pos);
    let seen = 0;
    for (let i = this.positions.length - 1; i >= 0; i -= 2) {
      if (repetitionKey(this.positions[i]) === key) seen++;
      if (this.positions[i].halfmoves === 0 && i !== this.positions.length - 1) break;
    }
    if (seen >= 3) return draw('threefold repetition');
    return null;
  }

  // The side whose clock fell loses, unless the other cannot mate at all.
  flag(color) {
    const winner = color === 'white' ? 'black' : 'white';
    if (this.position().hasInsufficientMaterial(winner)) {
      this.forfeit = { ...draw('time forfeit against insufficient material') };
    } else {
      this.forfeit = { result: RESULT_TEXT[winner], winner, reason: 'time forfeit' };
    }
  }

  // The PGN: the Seven Tag Roster and the others given, the opening's ECO
  // code and name from the usual start, the moves with the
  // engine's score and depth as a comment on each of its moves
  // ("{+0.35/12}"), and the result.
  pgn(headers = {}) {
    const outcome = this.outcome();
    const result = outcome ? outcome.result : '*';
    const tags = {
      Event: 'Casual game', Site: 'Pelimora in the browser', Date: '????.??.??', Round: '-',
      White: '?', Black: '?', ...headers,
    };
    tags.Result = result;
    if (this.startFen !== INITIAL_FEN) {
      tags.SetUp = '1';
      tags.FEN = this.startFen;
    } else {
      // The opening's ECO code and name, lichess's.
      const opening = openingOf(this.positions);
      if (opening && !('ECO' in headers)) tags.ECO = opening.eco;
      if (opening && !('Opening' in headers)) tags.Opening = opening.name;
    }
    // The standard values: a game lost on time, one aborted before both sides
    // had moved, or one that ended by the rules (a resignation, a draw agreed).
    if (outcome) tags.Termination = TERMINATION[outcome.reason] || 'normal';
    const head = Object.entries(tags)
      .map(([k, v]) => `[${k} "${String(v).replace(/[\\"]/g, (c) => '\\' + c)}"]`)
      .join('\n');
    const words = [];
    this.moves.forEach((m, i) => {
      const pos = this.positions[i];
      // A move number stays on the line of its move.
      if (pos.turn === 'white') words.push(`${pos.fullmoves}. ${m.san}`);
      else if (i === 0) words.push(`${pos.fullmoves}... ${m.san}`);
      else words.push(m.san);
      if (m.score) words.push(`{${scoreShort(m.score)}/${m.depth}}`);
    });
    words.push(result);
    return `${head}\n\n${wrap(words, 79)}\n`;
  }

  toJSON() {
    return { startFen: this.startFen, moves: this.moves, forfeit: this.forfeit };
  }

  // A game saved by toJSON, every field checked: throws (a Refused of
  // checks.js, in words) when one is not what toJSON writes or a move does
  // not replay. Only the fields the page uses are kept. Earlier versions of
  // the page wrote a knight promotion as "b7b8k".
  static fromJSON(data) {
    object(data, 'the game');
    const fen = optional(data.startFen, (v) => string(v, 200, 'its start position'), INITIAL_FEN);
    const start = positionFromFen(fen);
    if (start.error) refuse(`its start position cannot be played: ${start.error.replace(/^This FEN cannot be played: |\.$/g, '')}`);
    const game = new Game(fen);
    array(data.moves, MAX_PLIES, 'its moves').forEach((m, i) => {
      const what = `its move ${i + 1}`;
      object(m, what);
      const uci = checkUci(m.uci, what);
      const extra = {};
      if (m.score !== undefined && m.score !== null) {
        extra.score = checkScore(m.score, `${what}'s score`);
        extra.depth = integer(m.depth, 0, 1000, `${what}'s depth`);
      }
      const move = /^[a-h][27][a-h][18]k$/.test(uci) ? `${uci.slice(0, 4)}n` : uci;
      if (!legalMove(game.position(), move)) refuse(`${what}, ${uci}, is not legal there`);
      game.play(move, extra);
    });
    game.forfeit = optional(data.forfeit, readForfeit, null);
    return game;
  }
}

// The most moves a saved or opened game may have.
export const MAX_PLIES = 50000;

const RESULTS = ['1-0', '0-1', '1/2-1/2', '*'];

// A saved end that the board does not show (a flag, a resignation, ...):
// { result, winner?, reason, text? }, or null.
function readForfeit(v) {
  if (v === null) return null;
  object(v, 'its end');
  const out = { result: oneOf(v.result, RESULTS, 'its result') };
  const winner = optional(v.winner, (w) => oneOf(w, ['white', 'black'], 'its winner'));
  if (winner) out.winner = winner;
  if ((winner === 'white') !== (out.result === '1-0') || (winner === 'black') !== (out.result === '0-1')) {
    refuse('its winner and its result do not agree');
  }
  out.reason = string(v.reason, 100, 'its end\'s reason');
  if (!out.reason) refuse('its end has no reason');
  const text = optional(v.text, (t) => string(t, 200, 'its end\'s words'));
  if (text !== undefined) out.text = text;
  return out;
}

function draw(reason) {
  return { result: '1/2-1/2', reason };
}

// Words joined into lines of at most width characters (a longer word
// stands alone on its line).
export function wrap(words, width) {
  const lines = [];
  let line = '';
  for (const w of words) {
    if (line && line.length + 1 + w.length > width) {
      lines.push(line);
      line = w;
    } else {
      line = line ? `${line} ${w}` : w;
    }
  }
  if (line) lines.push(line);
  return lines.join('\n');
}

// Words for the end of a game: "Checkmate: White wins.", or those the
// outcome carries (a resignation, web/src/ending.js).
export function outcomeText(outcome) {
  if (!outcome) return '';
  if (outcome.text) return outcome.text;
  const reason = outcome.reason[0].toUpperCase() + outcome.reason.slice(1);
  if (!outcome.winner) return `${reason}: draw.`;
  const winner = outcome.winner === 'white' ? 'White' : 'Black';
  return `${reason}: ${winner} wins.`;
}
