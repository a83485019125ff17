// SPDX-License-Identifier: GPL-3.0-or-later
// A link to an analysis: the position, or the game with its side lines and
// the move looked at, in the address's # part, which a browser never sends
// to the server. No DOM: Node runs it too.
//
//     shareHash(tree, node, { orientation }) -> '#fen=...' or '#pgn=...&ply=12'
//     readShareHash(location.hash) -> null | { tree, node, orientation } | { error }
//
// The forms:
//   #fen=<FEN>                     a position (the FEN's spaces as "+")
//   #pgn=<PGN>&ply=<n>             a game, at the n-th position of its main line
//   #pgn=<PGN>&at=<i.j.k...>       a game, at a position of a side line: the
//                                  child taken at each step from the start
//   &orientation=black             the board seen from black's side
import { readPgn } from './pgnimport.js';
import { MoveTree } from './tree.js';
import { fenOf, positionFromFen } from './game.js';

// Tags that say nothing are left out of the link.
const EMPTY_TAG = /^\[\w+ "(\?|-|\?\?\?\?\.\?\?\.\?\?|\*)"\]\n/gm;

export function shareHash(tree, node, { orientation = 'white' } = {}) {
  const params = new URLSearchParams();
  if (!tree.root.children.length && !tree.comments.length) {
    params.set('fen', fenOf(tree.root.pos));
  } else {
    params.set('pgn', tree.pgn().replace(EMPTY_TAG, ''));
    if (tree.isMainline(node)) params.set('ply', String(node.ply));
    else params.set('at', tree.indices(node).join('.'));
  }
  if (orientation === 'black') params.set('orientation', 'black');
  // A slash needs no escape in the # part, and keeps a FEN readable.
  return `#${params.toString().replace(/%2F/g, '/')}`;
}

export function readShareHash(hash) {
  const text = String(hash || '').replace(/^#/, '');
  if (!text) return null;
  const params = new URLSearchParams(text);
  if (!params.has('fen') && !params.has('pgn')) return null;
  const orientation = params.get('orientation') === 'black' ? 'black' : 'white';
  if (params.has('fen')) {
    const parsed = positionFromFen(params.get('fen'));
    if (parsed.error) return { error: `The link's position: ${parsed.error}` };
    const tree = new MoveTree(fenOf(parsed.pos));
    return { tree, node: tree.root, orientation };
  }
  const read = readPgn(params.get('pgn'));
  if (read.error) return { error: `The link's game: ${read.error}` };
  const { tree } = read;
  let node;
  if (params.has('at')) {
    const at = params.get('at');
    const indices = at ? at.split('.').map(Number) : [];
    node = indices.every((i) => Number.isInteger(i) && i >= 0) ? tree.at(indices) : undefined;
  } else {
    const ply = params.has('ply') ? Number(params.get('ply')) : 0;
    const line = [tree.root, ...tree.mainline()];
    node = Number.isInteger(ply) && ply >= 0 ? line[Math.min(ply, line.length - 1)] : undefined;
  }
  if (!node) return { error: 'The link\'s move is not in its game: the game is shown from its start.', tree, node: tree.root, orientation };
  return { tree, node, orientation };
}
