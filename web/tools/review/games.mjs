// SPDX-License-Identifier: GPL-3.0-or-later
// The measuring scripts' games: the PGN files beside them read into the
// page's Game, with their tags.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parsePgn, startingPosition } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { Game, uciOf } from '../../src/game.js';

export const HERE = path.dirname(fileURLToPath(import.meta.url));

// The value after a command-line option (--jobs 3), or fallback.
export function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}

// The PGN files of a set: the measured games ('measure') or those the
// curve is fitted on (any other set: 'fit', 'fit-review').
export const setFiles = (set) => (set === 'measure' ? ['games.pgn', 'famous.pgn'] : ['fit-games.pgn']);

export function readGames(file) {
  return parsePgn(fs.readFileSync(path.join(HERE, file), 'utf8')).map((parsed) => {
    const pos = startingPosition(parsed.headers).unwrap();
    const game = new Game();
    for (const node of parsed.moves.mainline()) {
      const move = parseSan(pos, node.san);
      if (!move) throw new Error(`${file}: ${node.san} is not legal`);
      game.play(uciOf(pos, move));
      pos.play(move);
    }
    const tag = (name) => parsed.headers.get(name) || '?';
    return { game, name: `${tag('White')} - ${tag('Black')}`, result: tag('Result') };
  });
}
