// SPDX-License-Identifier: GPL-3.0-or-later
// An analysis (mode 'analysis'): a position, a game of the page or a PGN
// opened, as a move tree (tree.js) whose side lines the player makes by
// moving on the board from any position; the engine searches wherever the
// board stands (go infinite, 1 to 5 lines with MultiPV) until Stop. The
// game against the engine waits meanwhile, its clock standing still.
//
// state.analysis = {
//   tree,        the MoveTree
//   leaf,        the last node of the line the move list walks (the board's
//                line: the root to leaf); state.view is the ply looked at on
//                it, null for leaf itself
//   game,        that line as a Game (game.js), for the board, the move
//                list's keys and the graph
//   running,     the engine is to search each position the board shows
//   searched,    the node the engine searches now, or null
//   linesFor,    the node the engine's lines are of: `searched` while it
//                searches, and after a Stop the node it searched
//   lines,       the engine's lines for `linesFor` (lines.js), best first
// }
// state.lineCount (1 to 5) and state.arrows are the player's choices, kept.
import { pauseClock, startTurn } from './clock.js';
import {
  Game, MAX_PLIES, fenOf, outcomeText, positionFromFen, scoreText,
} from './game.js';
import {
  array, boolean, integer, object, optional, refuse,
} from './checks.js';
import { closePromotion, drawArrows } from './board.js';
import { search, showNotice } from './engine.js';
import { newGame } from './play.js';
import {
  $, addMode, addView, changed, next, render, state, viewPly,
} from './state.js';
import { addStoredPart, save } from './storage.js';
import { MoveTree } from './tree.js';
import { MAX_LINES, arrows, noteLine } from './lines.js';
import { pgnGames, readPgn } from './pgnimport.js';
import { readShareHash, shareHash } from './share.js';
import { barLabel, whiteShare } from './evalbar.js';
import { tagsHtml, treeHtml } from './treeview.js';
import { html, join } from './html.js';

state.lineCount = 3;
state.arrows = true;

// The line from the root to last as a Game: its positions and moves, each
// move with its node.
function lineGame(tree, last) {
  const path = tree.path(last);
  const game = new Game(tree.startFen);
  game.positions = path.map((n) => n.pos);
  game.moves = path.slice(1).map((n) => ({
    uci: n.uci, san: n.san, score: n.score, depth: n.depth, eval: n.eval, node: n,
  }));
  return game;
}

// The node the board shows.
export function currentNode() {
  const a = state.analysis;
  if (!a) return undefined;
  const ply = viewPly();
  return ply === a.leaf.ply ? a.leaf : a.game.moves[ply - 1]?.node || a.tree.root;
}

// Shows node: on the line walked now if it is on it, else on the line
// through it (its own line on to its end).
export function goToNode(node) {
  const a = state.analysis;
  let n = a.leaf;
  while (n && n !== node) n = n.parent;
  if (!n) {
    a.leaf = a.tree.end(node);
    a.game = lineGame(a.tree, a.leaf);
  }
  state.view = node === a.leaf ? null : node.ply;
  closePromotion();
  save();
  render();
}

function fresh(tree, node, running = true) {
  const leaf = tree.end(node);
  return { tree, leaf, game: lineGame(tree, leaf), running, searched: null, linesFor: null, lines: [] };
}

// Opens tree in an analysis at node (the root when left out).
export function openTree(tree, node = tree.root, { orientation } = {}) {
  changed();
  if (state.uci) state.uci.cancel();
  // The game's clock stands still while it is away.
  if (state.mode === 'play') pauseClock();
  state.mode = 'analysis';
  state.analysis = fresh(tree, node);
  state.view = node === state.analysis.leaf ? null : node.ply;
  if (orientation) state.orientation = orientation;
  state.think = null;
  closePromotion();
  save();
  render();
  next();
}

export function openAnalysis(fen) {
  openTree(new MoveTree(fen));
}

export function closeAnalysis() {
  changed();
  if (state.uci) state.uci.cancel();
  state.mode = 'play';
  state.analysis = null;
  state.view = null;
  state.think = null;
  startTurn();
  save();
  render();
  next();
}

// ---- the engine ----

// Searches the node the board shows, unless it searches it already or the
// game has ended there.
function analyse() {
  const a = state.analysis;
  if (!a || !a.running || !state.uci) return;
  const node = currentNode();
  if (a.searched === node) return;
  changed();
  a.lines = [];
  a.linesFor = node;
  state.think = null;
  if (a.tree.outcome(node)) {
    // Nothing to search: the game has ended here (and nothing is searched
    // until the board shows another position).
    a.searched = node;
    state.uci.cancel();
    render();
    return;
  }
  a.searched = node;
  const gen = state.generation;
  const count = state.lineCount;
  let shown = 0;
  render();
  search(lineGame(a.tree, node), 'infinite', {
    multipv: count,
    onInfo: (info) => {
      if (gen !== state.generation) return;
      const lines = noteLine(a.lines, info, node.pos, count);
      if (lines === a.lines) return;
      a.lines = lines;
      // A few redraws a second are enough for the eye, and leave a line's
      // moves still long enough to be clicked.
      const now = performance.now();
      if (now - shown > 150) {
        shown = now;
        render('lines');
      } else if (!a.redraw) {
        a.redraw = setTimeout(() => {
          a.redraw = null;
          if (gen === state.generation) render('lines');
        }, 160);
      }
    },
  }).then((result) => {
    if (result.refusal && !result.stale) showNotice(`The engine did not take this position: "${result.refusal}".`);
    if (gen === state.generation && state.analysis === a) {
      a.searched = null;
      a.running = false;
      render();
    }
  });
}

// A new search of the same node: another number of lines.
function restart() {
  const a = state.analysis;
  if (!a) return;
  a.searched = null;
  analyse();
}

// ---- moves ----

function move(uci) {
  const a = state.analysis;
  const node = a.tree.play(currentNode(), uci);
  if (!node) return;
  goToNode(node);
  next();
}

// Plays the moves of a line shown up to the one pressed (el), from the
// position the line is of: as the element pressed shows them, whatever the
// engine has found since.
function playPressed(el) {
  const a = state.analysis;
  const line = el.closest('.line[data-pv]');
  const node = a && a.tree.get($('lines').dataset.node);
  if (!line || !node) return;
  const ucis = line.dataset.pv.split(' ').slice(0, Number(el.dataset.index) + 1);
  goToNode(a.tree.playLine(node, ucis));
  next();
}

function takeback() {
  const node = currentNode();
  if (node.parent) goToNode(node.parent);
  next();
}

function promoteLine() {
  const a = state.analysis;
  const node = currentNode();
  if (!a.tree.promote(node)) return;
  a.game = lineGame(a.tree, a.leaf);
  save();
  render();
}

// Deletes the move shown and all that follows it; the board goes back a move.
function deleteLine() {
  const a = state.analysis;
  const node = currentNode();
  const parent = a.tree.remove(node);
  if (!parent) return;
  a.leaf = a.tree.end(parent);
  a.game = lineGame(a.tree, a.leaf);
  goToNode(parent);
  next();
}

// ---- a PGN, a link ----

function showPgnError(text) {
  const el = $('pgn-error');
  el.textContent = text;
  el.hidden = !text;
  if (text) $('pgn-open-box').open = true;
}

// The text of a PGN of several games, while its list is shown.
let pgnSource = '';

function openPgn(text, index = 0) {
  const read = readPgn(text, index);
  showGameList(text, read.games > 1 || read.error ? index : -1);
  if (read.error) {
    showPgnError(`${read.error} The game on the board is kept.`);
    return false;
  }
  showPgnError('');
  openTree(read.tree);
  return true;
}

// A text of several games: the list of them (players, result, date), each
// a button that opens its game; the one opened marked. Hidden for a text
// of one game (index -1).
function showGameList(text, index) {
  const box = $('pgn-games');
  const list = $('pgn-game-list');
  const games = index >= 0 ? pgnGames(text) : [];
  box.hidden = games.length < 2;
  list.replaceChildren();
  pgnSource = games.length > 1 ? text : '';
  if (box.hidden) return;
  $('pgn-games-count').textContent = `This text holds ${games.length} games: choose one.`;
  for (const g of games) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.game = String(g.index);
    const players = document.createElement('span');
    players.className = 'players';
    players.textContent = `${g.white || '?'} – ${g.black || '?'}`;
    const about = document.createElement('span');
    about.className = 'quiet';
    about.textContent = [g.result, g.date, g.event].filter(Boolean).join(', ');
    button.append(players, ' ', about);
    if (g.index === index) button.setAttribute('aria-current', 'true');
    item.append(button);
    list.append(item);
  }
}

// The analysis that the address's # part holds, if any; the # part is then
// taken off the address, so that a reload brings back the analysis as it
// is by then (from storage), not as the link had it.
function openFromLink() {
  const hash = location.hash;
  const params = new URLSearchParams(hash.slice(1));
  if (!params.has('fen') && !params.has('pgn')) return false;
  // Taken off first: a link that cannot be opened is not opened again by
  // every reload.
  history.replaceState(null, '', location.pathname + location.search);
  let link;
  try {
    link = readShareHash(hash);
  } catch (e) {
    link = { error: `The link could not be opened (${String(e && e.message).slice(0, 120)}).` };
  }
  if (!link) return false;
  if (!link.tree) {
    showPgnError(`${link.error} The game on the board is kept.`);
    return false;
  }
  showPgnError(link.error || '');
  try {
    openTree(link.tree, link.node, { orientation: link.orientation });
  } catch (e) {
    // Whatever the link holds, the page starts: with the game it had.
    state.mode = 'play';
    state.analysis = null;
    state.view = null;
    showPgnError(`The link could not be opened (${String(e && e.message).slice(0, 120)}). The game on the board is kept.`);
    return false;
  }
  return true;
}

function shareLink() {
  const a = state.analysis;
  const hash = shareHash(a.tree, currentNode(), { orientation: state.orientation });
  return location.href.replace(/#.*$/, '') + hash;
}

// ---- the page ----

// The analysis and the player's choices across a reload (registered as the
// module loads: storage's restore() runs before the page is put together).
// A node is saved as its address in the tree (tree.indices).
const address = (v, what) => optional(v, (list) => array(list, 2 * MAX_PLIES, what)
  .map((i) => integer(i, 0, 1000, what)), []);
addStoredPart('analysis', {
  label: 'the analysis',
  save: () => {
    const a = state.analysis;
    return a ? { tree: a.tree.toJSON(), leaf: a.tree.indices(a.leaf), at: a.tree.indices(currentNode()) } : null;
  },
  read: (data) => {
    if (data === null) return null;
    object(data, 'it');
    let tree;
    if (data.tree !== undefined) tree = MoveTree.fromJSON(data.tree);
    else if (data.game !== undefined) tree = MoveTree.fromGame(Game.fromJSON(data.game)); // an older page's
    else refuse('it holds no moves');
    const node = tree.at(address(data.at, 'the move it shows'));
    if (!node) refuse('the move it shows is not in it');
    const leaf = tree.at(address(data.leaf, 'its line'));
    let a = fresh(tree, leaf || node, false);
    if (!tree.path(a.leaf).includes(node)) a = fresh(tree, node, false);
    return { a, node };
  },
  restore: (value) => {
    if (!value) return;
    const { a, node } = value;
    state.mode = 'analysis';
    state.analysis = a;
    state.view = node === a.leaf ? null : node.ply;
  },
  reset: () => {
    state.mode = 'play';
    state.analysis = null;
    state.view = null;
  },
});
addStoredPart('analysisOptions', {
  label: 'the analysis\'s lines and arrows',
  save: () => ({ lines: state.lineCount, arrows: state.arrows }),
  read: (data) => {
    object(data, 'it');
    return {
      lines: optional(data.lines, (k) => integer(k, 1, MAX_LINES, 'its number of lines'), 3),
      arrows: optional(data.arrows, (v) => boolean(v, 'its arrows switch'), true),
    };
  },
  restore: ({ lines, arrows: shown }) => {
    state.lineCount = lines;
    state.arrows = shown;
  },
});

export function createAnalysis() {
  for (let k = 1; k <= MAX_LINES; k++) {
    $('line-count').append(new Option(k === 1 ? '1 line' : `${k} lines`, String(k)));
  }
  $('line-count').addEventListener('change', () => {
    state.lineCount = Number($('line-count').value);
    save();
    restart();
  });
  $('arrows').addEventListener('change', () => {
    state.arrows = $('arrows').checked;
    save();
    drawArrows();
  });

  $('analyse-game').addEventListener('click', () => {
    if (state.mode === 'analysis') {
      const a = state.analysis;
      a.running = true;
      analyse();
      return;
    }
    // The game's moves are the analysis's main line, at the move looked at.
    const tree = MoveTree.fromGame(state.game);
    openTree(tree, [tree.root, ...tree.mainline()][viewPly()]);
  });
  $('fen-analyse').addEventListener('click', () => {
    const parsed = positionFromFen($('fen-input').value);
    if (parsed.error) {
      $('fen-error').textContent = `${parsed.error} The game on the board is kept.`;
      $('fen-error').classList.remove('note');
      $('fen-error').hidden = false;
      return;
    }
    // Taken with a change: said below the field, as the engine says it.
    $('fen-error').textContent = parsed.note || '';
    $('fen-error').classList.toggle('note', Boolean(parsed.note));
    $('fen-error').hidden = !parsed.note;
    openAnalysis(fenOf(parsed.pos));
    // On a phone the board is above, out of sight.
    if ($('board-box').getBoundingClientRect().top < 0) $('board-side').scrollIntoView({ block: 'start' });
  });
  $('fen-input').addEventListener('keydown', (e) => {
    if (e.key === 'Enter') $('fen-analyse').click();
  });
  $('pgn-open').addEventListener('click', () => {
    if (openPgn($('pgn-input').value) && $('board-box').getBoundingClientRect().top < 0) {
      $('board-side').scrollIntoView({ block: 'start' });
    }
  });
  $('pgn-game-list').addEventListener('click', (e) => {
    const b = e.target.closest('[data-game]');
    if (b && pgnSource && openPgn(pgnSource, Number(b.dataset.game))
        && $('board-box').getBoundingClientRect().top < 0) {
      $('board-side').scrollIntoView({ block: 'start' });
    }
  });
  $('pgn-file').addEventListener('change', async () => {
    const file = $('pgn-file').files[0];
    if (!file) return;
    const text = await file.text();
    $('pgn-input').value = text;
    openPgn(text);
    $('pgn-file').value = '';
  });
  $('analysis-go').addEventListener('click', () => {
    state.analysis.running = true;
    render();
    analyse();
  });
  $('analysis-stop').addEventListener('click', () => {
    state.analysis.running = false;
    if (state.uci) state.uci.stop();
    render();
  });
  $('analysis-close').addEventListener('click', closeAnalysis);
  $('analysis-play').addEventListener('click', () => {
    const pos = currentNode().pos;
    const fen = fenOf(pos);
    closeAnalysis();
    newGame(pos.turn, fen);
  });
  $('line-promote').addEventListener('click', promoteLine);
  $('line-delete').addEventListener('click', deleteLine);
  $('share').addEventListener('click', async () => {
    const link = shareLink();
    const box = $('share-link');
    box.value = link;
    box.hidden = false;
    box.select();
    try {
      await navigator.clipboard.writeText(link);
    } catch {
      // The link is there to copy by hand.
    }
  });
  // The moves of a line: a press plays up to the move pressed (a press,
  // not a click, so that a redraw between press and release loses nothing).
  $('lines').addEventListener('pointerdown', (e) => {
    const m = e.target.closest('[data-index]');
    if (!m) return;
    e.preventDefault();
    playPressed(m);
  });
  $('moves').addEventListener('click', (e) => {
    const m = e.target.closest('[data-node]');
    if (!m || state.mode !== 'analysis') return;
    const node = state.analysis.tree.get(m.dataset.node);
    if (node) {
      goToNode(node);
      next();
    }
  });
  $('lines').addEventListener('keydown', (e) => {
    const m = e.target.closest('[data-index]');
    if (m && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      playPressed(m);
    }
  });

  addMode('analysis', {
    next: analyse,
    mover: () => currentNode().pos.turn,
    // a move may be made from any position of the tree
    anyPly: true,
    move,
    takeback,
    canTakeBack: () => Boolean(currentNode().parent),
    outcome: () => state.analysis.tree.outcome(currentNode()),
    status: () => (state.analysis.running
      ? 'Analysing: move the pieces for either side.'
      : 'Analysis stopped: move the pieces for either side.'),
    // The marks an opened PGN put on the position ([%csl], [%cal]), and
    // the engine's best moves.
    arrows: () => [...(currentNode().shapes || []),
      ...(state.arrows && state.analysis.linesFor === currentNode() ? arrows(state.analysis.lines) : [])],
    renderMoves,
  });
  addView('analysis', renderAnalysis);
  addView('lines', renderLines);
  window.addEventListener('hashchange', () => {
    if (openFromLink() && state.uci) next();
  });
  openFromLink();
}

// ---- drawing ----

function renderAnalysis() {
  const on = state.mode === 'analysis';
  $('analysis-panel').hidden = !on;
  $('evalbar').hidden = !on;
  $('lines').hidden = !on;
  $('think-pv').hidden = on;
  $('game-tags').hidden = !on || !state.analysis.tree.headers.size;
  if (!on) return;
  const a = state.analysis;
  $('analysis-go').disabled = !state.uci || a.running;
  $('analysis-stop').disabled = !state.uci || !a.running;
  $('line-count').value = String(state.lineCount);
  $('arrows').checked = state.arrows;
  const node = currentNode();
  $('line-promote').disabled = !a.tree.branch(node);
  $('line-delete').disabled = !node.parent;
  if (a.tree.headers.size) $('game-tags').innerHTML = tagsHtml(a.tree.headers);
  // The board shows another position: the engine follows it.
  if (a.running && state.uci && a.searched !== node) queueMicrotask(analyse);
  renderLines();
}

// The evaluation bar, the engine's lines and the arrows.
function renderLines() {
  if (state.mode !== 'analysis') return;
  const a = state.analysis;
  const node = currentNode();
  // The lines of the position shown: being searched, or searched until a Stop.
  const lines = a.linesFor === node ? a.lines.filter(Boolean) : [];
  const best = lines.find((l) => l.multipv === 1);
  const outcome = a.tree.outcome(node);
  const score = best && best.score;
  let share = whiteShare(score);
  if (outcome) share = outcome.winner ? Number(outcome.winner === 'white') : 0.5;
  const bar = $('evalbar');
  bar.dataset.share = share.toFixed(3);
  bar.style.setProperty('--white', `${(share * 100).toFixed(1)}%`);
  bar.classList.toggle('flipped', state.orientation === 'black');
  bar.classList.toggle('black-ahead', share < 0.5);
  const label = outcome ? outcome.result : (score ? barLabel(score) : '');
  bar.querySelector('.label').textContent = label;
  bar.title = outcome ? outcomeText(outcome) : (score ? `Evaluation ${scoreText(score)}` : 'No evaluation yet');
  bar.setAttribute('aria-label', bar.title);
  const parts = [];
  for (const l of lines) {
    const moves = join(l.moves.map((m, i) => html`${m.number ? html`<span class="num">${m.number}</span>` : ''}<span class="pv-move" tabindex="0" data-line="${l.multipv}" data-index="${i}">${m.san}</span>`));
    parts.push(html`<div class="line" data-line="${l.multipv}" data-pv="${l.moves.map((m) => m.uci).join(' ')}"><b class="score">${barLabel(l.score)}</b> ${moves}</div>`);
  }
  if (outcome) parts.push(html`<div class="line">${outcomeText(outcome)}</div>`);
  $('lines').innerHTML = html`${parts}`;
  $('lines').dataset.node = lines.length ? String(node.id) : '';
  drawArrows();
}

// The tree in the move list; the list scrolls to show the move shown,
// never the page.
function renderMoves(box) {
  box.innerHTML = treeHtml(state.analysis.tree, currentNode());
  const el = box.querySelector('.current');
  if (el) {
    const r = el.getBoundingClientRect();
    const b = box.getBoundingClientRect();
    if (r.top < b.top || r.bottom > b.bottom) box.scrollTop += r.top - b.top - b.height / 2;
  }
}
