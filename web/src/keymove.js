// SPDX-License-Identifier: GPL-3.0-or-later
// A move as a person types it, read in a position: SAN as a PGN writes it
// ("Nf3", "exd5", "O-O", "e8=Q", "Nbd2+") or UCI ("g1f3", "e7e8q"), with
// what people type besides (lower-case pieces, "0-0", "e8Q", "x" or "-"
// left out or put in, check marks and "!?"). No DOM: Node runs it too.
//
//     readMove(pos, text) -> { uci, san } | { error }
//
// error is a sentence for the player: the move is not legal here, it could
// be more than one move (the candidates are named), or it is not a move.
import { makeSan } from 'chessops/san';
import { makeSquare, parseSquare, squareFile, squareRank } from 'chessops/util';
import { legalMove, uciOf } from './game.js';

const ROLES = { N: 'knight', B: 'bishop', R: 'rook', Q: 'queen', K: 'king' };
const UCI = /^([a-h][1-8])-?([a-h][1-8])([qrbn]?)$/;
// piece, from file, from rank, capture, to, promotion
const SAN = /^([NBRQK])?([a-h])?([1-8])?([x:-])?([a-h][1-8])(?:=?([NBRQ]))?$/;

// Every legal move of pos, each once, with its promotion pieces.
export function legalMoves(pos) {
  const moves = [];
  for (const [from, dests] of pos.allDests()) {
    const piece = pos.board.get(from);
    for (const to of dests) {
      const uci = uciOf(pos, { from, to });
      // chessops also gives castling as the king onto its own rook.
      if (moves.some((m) => m.uci === uci)) continue;
      const last = squareRank(to) === (pos.turn === 'white' ? 7 : 0);
      if (piece.role === 'pawn' && last) {
        for (const p of 'qrbn') moves.push({ uci: uci + p, role: 'pawn', from, to, promotion: p });
      } else {
        moves.push({ uci, role: piece.role, from, to, promotion: '' });
      }
    }
  }
  return moves;
}

const LETTER = { queen: 'q', rook: 'r', bishop: 'b', knight: 'n' };

// A legal chessops move as UCI writes it: castling as the king's two-square
// step, a promotion's piece as q, r, b or n.
export function moveUci(pos, move) {
  return uciOf(pos, { from: move.from, to: move.to }) + (move.promotion ? LETTER[move.promotion] : '');
}

function found(pos, uci) {
  const move = legalMove(pos, uci);
  return { uci: moveUci(pos, move), san: makeSan(pos, move) };
}

function castle(pos, text) {
  const m = /^[O0o]-?[O0o](-?[O0o])?$/.exec(text);
  if (!m) return undefined;
  const long = Boolean(m[1]);
  const from = pos.board.kingOf(pos.turn);
  const uci = from === undefined ? '' : makeSquare(from) + makeSquare(from + (long ? -2 : 2));
  if (from !== undefined && legalMove(pos, uci)) return found(pos, uci);
  return { error: `${long ? 'O-O-O' : 'O-O'} is not legal here.` };
}

// The legal moves that fit a SAN written as the regular expression reads it.
function matches(moves, [, piece, file, rank, , to, promo], role) {
  const dest = parseSquare(to);
  return moves.filter((m) => m.role === role && m.to === dest
    && (file === undefined || squareFile(m.from) === file.charCodeAt(0) - 97)
    && (rank === undefined || squareRank(m.from) === Number(rank) - 1)
    && (promo ? m.promotion === promo.toLowerCase() : true));
}

export function readMove(pos, input) {
  const text = String(input).trim().replace(/[+#!?]+$/, '');
  if (!text) return { error: 'Type a move, such as Nf3, exd5, O-O, e8=Q or g1f3.' };
  const shown = String(input).trim();
  const moves = legalMoves(pos);
  if (!moves.length) return { error: 'There is no move to make: the game is over here.' };

  const uci = UCI.exec(text);
  if (uci) {
    const want = uci[1] + uci[2] + uci[3];
    if (legalMove(pos, want)) return found(pos, want);
    // "e7e8" for a pawn that promotes: the piece is missing.
    if (!uci[3] && moves.some((m) => m.uci.startsWith(want))) {
      return { error: `${shown}: say which piece the pawn becomes, such as ${want}q or ${uci[2]}=Q.` };
    }
    // a lone square pair that is not legal as UCI may still be SAN ("b1c3" is not)
    return { error: `${shown} is not a legal move here.` };
  }
  const castling = castle(pos, text);
  if (castling) return castling;

  // Pieces are upper case in SAN; a lower-case n, r, q or k can only be a
  // piece, and a lower-case b is a bishop only when no pawn move fits.
  const readings = [];
  const m = SAN.exec(text);
  if (m) readings.push([m, m[1] ? ROLES[m[1]] : 'pawn']);
  if (/^[nrqkb]/.test(text)) {
    const up = SAN.exec(text[0].toUpperCase() + text.slice(1));
    if (up && up[1]) readings.push([up, ROLES[up[1]]]);
  }
  const promo = /^([a-h]?x?[a-h]?[18])=?([nrbq])$/i.exec(text);
  if (promo) {
    const p = SAN.exec(promo[1] + '=' + promo[2].toUpperCase());
    if (p) readings.push([p, 'pawn']);
  }
  if (!readings.length) {
    return { error: `"${shown}" is not a move: type SAN such as Nf3, exd5, O-O, e8=Q, or UCI such as g1f3.` };
  }
  for (const [match, role] of readings) {
    const fits = matches(moves, match, role);
    if (fits.length === 1) return found(pos, fits[0].uci);
    if (fits.length > 1) {
      const sans = fits.map((f) => makeSan(pos, legalMove(pos, f.uci)));
      // A pawn reaching the last rank without its piece: the piece is missing.
      if (role === 'pawn' && fits.every((f) => f.promotion)) {
        return { error: `${shown}: say which piece the pawn becomes, such as ${sans[0]}.` };
      }
      return { error: `${shown} could be ${orList(sans)}: say which.` };
    }
  }
  return { error: `${shown} is not a legal move here.` };
}

function orList(words) {
  return words.length <= 2 ? words.join(' or ') : `${words.slice(0, -1).join(', ')} or ${words[words.length - 1]}`;
}
