// SPDX-License-Identifier: GPL-3.0-or-later
// The page: a game against the engine, or an analysis, on a chessground
// board; the engine runs in a Web Worker of its own (web/engine). This
// module only puts the others together:
//
//   state.js     the state record, the levels, the seams: views and modes
//   clock.js     the game's clock          storage.js  saving across a reload
//   engine.js    the engine conversation   board.js    the board, promotion
//   play.js      a game (mode 'play')      analysis.js an analysis (mode 'analysis')
//   movelist.js  moves, navigation, graph  panels.js   status, clocks, think
//   pgn.js       the PGN panel             keyboard.js moves typed on the board
//   levels.js    the levels, the time controls
//   book.js      the book of openings      openings.js the opening's name
//   pacing.js    a level's pause           sound.js    the moves' sounds
//   material.js  the material difference   fenview.js  the FEN shown, copied
//   gameend.js   abort, resign, a draw     thinking.js the thinking hidden in a game
//   review/      the game review (mode 'review'): page.js on the page
import { engineSupport } from '../engine/client.mjs';
import { createAnalysis } from './analysis.js';
import { createBoard } from './board.js';
import { startTurn } from './clock.js';
import { showNotice, startUci } from './engine.js';
import { createGameEnd } from './gameend.js';
import { createMoveList } from './movelist.js';
import { createPanels } from './panels.js';
import { createMaterial } from './material.js';
import { createFenView } from './fenview.js';
import { createKeyboard } from './keyboard.js';
import { createPgn } from './pgn.js';
import { createPlay } from './play.js';
import { $, next, render, state } from './state.js';
import { keepSaved, resetAll, restore } from './storage.js';
import { createThinkingSwitch } from './thinking.js';
import { createReview } from './review/page.js';

function main() {
  let lost = restore();
  createBoard();
  createPlay();
  createAnalysis();
  createMoveList();
  createPanels();
  createMaterial();
  createFenView();
  createPgn();
  createKeyboard();
  createGameEnd();
  createThinkingSwitch();
  createReview();
  keepSaved();
  try {
    render();
  } catch (e) {
    // What was read back passed its checks and still cannot be shown: the
    // page starts afresh rather than not at all.
    resetAll();
    render();
    lost = `The saved page could not be shown (${String(e && e.message).slice(0, 120)}), so a new game begins.`;
  }
  if (lost) showNotice(lost);
  const missing = engineSupport();
  if (missing) {
    showNotice(missing);
    state.engineFailed = true;
    $('engine-state').textContent = 'the engine cannot run in this browser';
    render();
    return;
  }
  startUci().then(() => {
    // A copy of the page's files, for a reload without a network.
    if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
    startTurn();
    render();
    next();
  }, (e) => {
    showNotice(`The engine did not start: ${e.message || e}. Reload the page to try again.`);
    state.engineFailed = true;
    render();
  });
}

main();
