// SPDX-License-Identifier: GPL-3.0-or-later
// The page: a game against the engine, or an analysis, on a chessground
// board; the engine runs in a Web Worker of its own (web/engine).
import { Chessground } from '@lichess-org/chessground';
import { chessgroundDests } from 'chessops/compat';
import { makeSquare, parseSquare } from 'chessops/util';
import { engineSupport, startEngine } from '../engine/client.mjs';
import {
  Game, INITIAL_FEN, fenOf, legalMove, outcomeText, positionFromFen, sanLine,
  scoreScale, scoreShort, scoreText, whiteScore,
} from './game.js';
import { Uci } from './uci.js';

// The levels: go words, or a clock of minutes and seconds of increment.
const LEVELS = [
  { id: 't0.1', name: '0.1 s a move', go: 'movetime 100' },
  { id: 't0.5', name: '0.5 s a move', go: 'movetime 500' },
  { id: 't1', name: '1 s a move', go: 'movetime 1000' },
  { id: 't3', name: '3 s a move', go: 'movetime 3000' },
  { id: 't10', name: '10 s a move', go: 'movetime 10000' },
  { id: 't60', name: '60 s a move', go: 'movetime 60000' },
  { id: 'd1', name: 'Depth 1', go: 'depth 1' },
  { id: 'd4', name: 'Depth 4', go: 'depth 4' },
  { id: 'd8', name: 'Depth 8', go: 'depth 8' },
  { id: 'd12', name: 'Depth 12', go: 'depth 12' },
  { id: 'c1+0', name: 'Clock 1+0', clock: [1, 0] },
  { id: 'c3+2', name: 'Clock 3+2', clock: [3, 2] },
  { id: 'c5+3', name: 'Clock 5+3', clock: [5, 3] },
  { id: 'c10+5', name: 'Clock 10+5', clock: [10, 5] },
  { id: 'c15+10', name: 'Clock 15+10', clock: [15, 10] },
];
const DEFAULT_LEVEL = 't1';
const STORAGE_KEY = 'pelimora.page.v1';

const $ = (id) => document.getElementById(id);
const other = (color) => (color === 'white' ? 'black' : 'white');

const state = {
  mode: 'play', // or 'analysis'
  game: new Game(),
  human: 'white',
  level: DEFAULT_LEVEL,
  clock: null, // { white, black, inc } in ms while the game has a clock
  orientation: 'white',
  coordinates: true,
  view: null, // the ply looked at in the move list, null for the last
  analysis: null, // { game, running }
  think: null, // what the engine last said: { depth, score, nps, pv }
  pending: null, // a promotion waiting for its piece: { from, to }
};

let uci = null; // the engine, once it has said uciok
let generation = 0; // changes whenever the game changes under a search
let turnStarted = 0; // performance.now() when the side to move started
let cg = null;

const level = () => LEVELS.find((l) => l.id === state.level) || LEVELS[2];
const current = () => (state.mode === 'analysis' ? state.analysis.game : state.game);
const viewPly = () => (state.view === null ? current().ply : state.view);

function main() {
  for (const l of LEVELS) $('level').append(new Option(l.name, l.id));
  restore();
  $('level').value = state.level;
  $('coordinates').checked = state.coordinates;
  cg = Chessground($('board'), {
    orientation: state.orientation,
    coordinates: state.coordinates,
    ranksPosition: 'left',
    movable: { free: false, showDests: true, events: { after: onBoardMove } },
    premovable: { enabled: false },
    draggable: { showGhost: true },
    highlight: { lastMove: true, check: true },
    animation: { enabled: true, duration: 150 },
  });
  wire();
  render();
  const missing = engineSupport();
  if (missing) {
    showNotice(missing);
    $('engine-name').textContent = 'the engine cannot run in this browser';
    return;
  }
  startUci().catch((e) => {
    showNotice(`The engine did not start: ${e.message || e}. Reload the page to try again.`);
  });
  setInterval(tick, 100);
}

function showNotice(text) {
  $('notice').textContent = text;
  $('notice').hidden = false;
}

async function startUci() {
  const log = $('engine-log');
  let engine = null;
  const client = startEngine({
    workerUrl: new URL('worker.js', document.baseURI).href,
    wasmUrl: new URL('pelimora.wasm', document.baseURI).href,
    onLine: (line) => {
      if (!line.startsWith('info')) log.textContent += line + '\n';
      if (engine) engine.receive(line);
    },
    onError: (text) => showNotice(`The engine failed: ${text}. Reload the page to start it again.`),
    onExit: () => showNotice('The engine has stopped. Reload the page to start it again.'),
  });
  const send = (line) => {
    if (!line.startsWith('go') && !line.startsWith('position')) log.textContent += '> ' + line + '\n';
    client.send(line);
  };
  engine = new Uci(send);
  const name = await engine.init();
  uci = engine;
  $('engine-name').textContent = name || 'Pelimora';
  document.body.dataset.engine = 'ready';
  // A copy of the page's files, for a reload without a network.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
  turnStarted = performance.now();
  render();
  next();
}

// ---- what happens next: the engine's move, or an analysis ----

function next() {
  if (!uci) return;
  if (state.mode === 'analysis') {
    if (state.analysis.running) analyse();
    return;
  }
  const game = state.game;
  if (game.outcome() || game.turn === state.human) return;
  engineMove();
}

async function engineMove() {
  const game = state.game;
  const gen = generation;
  const pos = game.position();
  let words = level().go || 'movetime 1000';
  if (state.clock) {
    const c = state.clock;
    words = `wtime ${Math.max(1, Math.round(remaining('white')))} btime ${Math.max(1, Math.round(remaining('black')))} winc ${c.inc} binc ${c.inc}`;
  }
  state.think = null;
  renderThinking();
  let last = null;
  const result = await uci.go(game.startFen, game.moves.map((m) => m.uci), words, (info) => {
    if (gen !== generation) return;
    last = noteInfo(pos, info, last);
  });
  if (result.cancelled || gen !== generation || state.game !== game) return;
  const move = legalMove(game.position(), result.bestmove || '');
  if (!move) {
    showNotice(`The engine answered "bestmove ${result.bestmove}", which is not a legal move here.`);
    return;
  }
  const extra = last && last.score ? { score: last.score, depth: last.depth } : {};
  moveMade(result.bestmove, extra);
}

// Keeps what an info line says about the position pos: the latest depth,
// score and line of the main variation, nps from any line.
function noteInfo(pos, info, last) {
  const think = { ...(state.think || {}) };
  if (info.nps !== undefined) think.nps = info.nps;
  if (info.depth !== undefined && info.pv && info.pv.length && (!info.multipv || info.multipv === 1)) {
    const score = whiteScore(info, pos.turn);
    if (score && !info.bound) {
      think.depth = info.depth;
      think.score = score;
      think.pv = sanLine(pos, info.pv);
      last = { score, depth: info.depth };
    }
  } else if (info.depth !== undefined && think.depth === undefined) {
    think.depth = info.depth;
  }
  state.think = think;
  renderThinking();
  return last;
}

async function analyse() {
  const a = state.analysis;
  const game = a.game;
  const gen = generation;
  const pos = game.position();
  state.think = null;
  renderThinking();
  if (game.outcome()) {
    a.running = false;
    render();
    return;
  }
  a.searching = true;
  render();
  const result = await uci.go(game.startFen, game.moves.map((m) => m.uci), 'infinite', (info) => {
    if (gen !== generation) return;
    noteInfo(pos, info, null);
  });
  if (gen === generation && state.analysis === a) {
    a.searching = false;
    a.running = false;
    render();
  }
  return result;
}

// ---- moves ----

function onBoardMove(orig, dest) {
  const game = current();
  const pos = game.position();
  const piece = pos.board.get(parseSquare(orig));
  const last = pos.turn === 'white' ? '8' : '1';
  if (piece && piece.role === 'pawn' && dest[1] === last) {
    state.pending = { from: orig, to: dest };
    for (const el of $('promotion').querySelectorAll('piece')) {
      el.classList.toggle('white', pos.turn === 'white');
      el.classList.toggle('black', pos.turn === 'black');
    }
    $('promotion').hidden = false;
    return;
  }
  humanMove(uciFrom(pos, orig, dest));
}

// chessground may take a king onto its rook to castle; UCI wants e1g1.
function uciFrom(pos, orig, dest) {
  const from = parseSquare(orig);
  const to = parseSquare(dest);
  const piece = pos.board.get(from);
  const target = pos.board.get(to);
  if (piece && piece.role === 'king' && target && target.role === 'rook' && target.color === piece.color) {
    return orig + makeSquare(from + (to > from ? 2 : -2));
  }
  return orig + dest;
}

function promote(role) {
  const p = state.pending;
  state.pending = null;
  $('promotion').hidden = true;
  if (!p) return;
  if (!role) {
    renderBoard();
    return;
  }
  humanMove(p.from + p.to + { queen: 'q', rook: 'r', bishop: 'b', knight: 'n' }[role]);
}

function humanMove(move) {
  const game = current();
  if (!legalMove(game.position(), move)) {
    renderBoard();
    return;
  }
  if (state.mode === 'analysis') {
    generation++;
    game.play(move);
    state.view = null;
    save();
    render();
    if (state.analysis.running) analyse();
    return;
  }
  moveMade(move, {});
}

// A move of the game, by either side: the clocks, the record, what next.
function moveMade(move, extra) {
  const game = state.game;
  const mover = game.turn;
  if (state.clock) {
    const c = state.clock;
    c[mover] = remaining(mover) + c.inc;
  }
  turnStarted = performance.now();
  game.play(move, extra);
  state.view = null;
  save();
  render();
  next();
}

// ---- the clock ----

function freshClock(l) {
  return { white: l.clock[0] * 60000, black: l.clock[0] * 60000, inc: l.clock[1] * 1000 };
}

function remaining(color) {
  const c = state.clock;
  if (!c) return Infinity;
  const running = uci && state.mode === 'play' && !state.game.outcome() && state.game.turn === color;
  return running ? c[color] - (performance.now() - turnStarted) : c[color];
}

function tick() {
  if (!state.clock) return;
  const game = state.game;
  if (uci && state.mode === 'play' && !game.outcome() && remaining(game.turn) <= 0) {
    const flagged = game.turn;
    state.clock[flagged] = 0;
    generation++;
    uci.cancel();
    game.flag(flagged);
    save();
    render();
    return;
  }
  renderClocks();
}

function clockText(ms) {
  const t = Math.max(0, ms);
  const s = Math.floor(t / 1000);
  const m = Math.floor(s / 60);
  const text = `${m}:${String(s % 60).padStart(2, '0')}`;
  return t < 10000 ? `${text}.${Math.floor((t % 1000) / 100)}` : text;
}

// ---- the controls ----

function wire() {
  for (const b of document.querySelectorAll('.new-game')) {
    b.addEventListener('click', () => newGame(b.dataset.color));
  }
  $('level').addEventListener('change', () => {
    state.level = $('level').value;
    // A new level counts from the next move; a clock starts afresh for both.
    const l = level();
    state.gameLevel = l.id;
    state.clock = l.clock ? freshClock(l) : null;
    turnStarted = performance.now();
    save();
    render();
  });
  $('flip').addEventListener('click', () => {
    state.orientation = other(state.orientation);
    cg.set({ orientation: state.orientation });
    save();
    render();
  });
  $('coordinates').addEventListener('change', () => {
    state.coordinates = $('coordinates').checked;
    cg.set({ coordinates: state.coordinates });
    cg.redrawAll();
    save();
  });
  $('move-now').addEventListener('click', () => uci && uci.stop());
  $('takeback').addEventListener('click', takeback);
  for (const b of $('promotion').querySelectorAll('button')) {
    b.addEventListener('click', () => promote(b.dataset.role));
  }
  $('promotion').addEventListener('click', (e) => {
    if (e.target === $('promotion')) promote(null);
  });
  $('moves').addEventListener('click', (e) => {
    const m = e.target.closest('[data-ply]');
    if (m) goTo(Number(m.dataset.ply));
  });
  $('nav-first').addEventListener('click', () => goTo(0));
  $('nav-back').addEventListener('click', () => goTo(viewPly() - 1));
  $('nav-forward').addEventListener('click', () => goTo(viewPly() + 1));
  $('nav-last').addEventListener('click', () => goTo(current().ply));
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && state.pending) promote(null);
    if (e.target.closest('input, textarea, select')) return;
    if (e.key === 'ArrowLeft') goTo(viewPly() - 1);
    else if (e.key === 'ArrowRight') goTo(viewPly() + 1);
  });
  $('graph').addEventListener('click', (e) => {
    const r = $('graph').getBoundingClientRect();
    const plies = current().ply;
    if (!plies) return;
    goTo(Math.round(((e.clientX - r.left) / r.width) * Math.max(plies, 1)));
  });
  $('pgn-copy').addEventListener('click', copyPgn);
  $('pgn-download').addEventListener('click', downloadPgn);
  $('analyse-game').addEventListener('click', () => {
    const game = current();
    openAnalysis(fenOf(game.position(viewPly())));
  });
  $('fen-analyse').addEventListener('click', () => {
    const text = $('fen-input').value;
    const parsed = positionFromFen(text);
    if (parsed.error) {
      $('fen-error').textContent = `${parsed.error} The game on the board is kept.`;
      $('fen-error').hidden = false;
      return;
    }
    $('fen-error').hidden = true;
    openAnalysis(fenOf(parsed.pos));
    // On a phone the board is above, out of sight.
    if ($('board-box').getBoundingClientRect().top < 0) $('board-side').scrollIntoView({ block: 'start' });
  });
  $('fen-input').addEventListener('keydown', (e) => {
    if (e.key === 'Enter') $('fen-analyse').click();
  });
  $('analysis-go').addEventListener('click', () => {
    state.analysis.running = true;
    render();
    analyse();
  });
  $('analysis-stop').addEventListener('click', () => {
    state.analysis.running = false;
    if (uci) uci.stop();
    render();
  });
  $('analysis-close').addEventListener('click', closeAnalysis);
  $('analysis-play').addEventListener('click', () => {
    const pos = state.analysis.game.position(viewPly());
    const fen = fenOf(pos);
    closeAnalysis();
    newGame(pos.turn, fen);
  });
}

function goTo(ply) {
  const game = current();
  const p = Math.max(0, Math.min(game.ply, ply));
  state.view = p === game.ply ? null : p;
  render();
}

function newGame(color, fen = INITIAL_FEN) {
  generation++;
  if (uci) uci.newGame();
  state.mode = 'play';
  state.analysis = null;
  state.human = color === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : color;
  state.orientation = state.human;
  state.game = new Game(fen);
  const l = level();
  state.clock = l.clock ? freshClock(l) : null;
  state.gameLevel = l.id;
  state.view = null;
  state.think = null;
  state.pending = null;
  $('promotion').hidden = true;
  turnStarted = performance.now();
  cg.set({ orientation: state.orientation });
  save();
  render();
  next();
}

// Back to the last position where the player was to move, before a move of
// theirs; a search in progress is dropped.
function takeback() {
  const game = current();
  if (state.mode === 'analysis') {
    if (!game.ply) return;
    generation++;
    game.undo();
  } else {
    const humanPlies = game.moves.filter((_, i) => game.position(i).turn === state.human).length;
    if (!humanPlies) return;
    generation++;
    if (uci) uci.cancel();
    do game.undo();
    while (game.turn !== state.human);
    turnStarted = performance.now();
  }
  state.view = null;
  state.pending = null;
  $('promotion').hidden = true;
  save();
  render();
  next();
}

function openAnalysis(fen) {
  generation++;
  if (uci) uci.cancel();
  if (state.clock && state.mode === 'play') {
    // The game's clock stands still while it is away.
    const turn = state.game.turn;
    state.clock[turn] = remaining(turn);
  }
  state.mode = 'analysis';
  state.analysis = { game: new Game(fen), running: true };
  state.view = null;
  state.think = null;
  state.pending = null;
  $('promotion').hidden = true;
  save();
  render();
  next();
}

function closeAnalysis() {
  generation++;
  if (uci) uci.cancel();
  state.mode = 'play';
  state.analysis = null;
  state.view = null;
  state.think = null;
  turnStarted = performance.now();
  cg.set({ orientation: state.orientation });
  save();
  render();
  next();
}

function pgnText() {
  const game = state.mode === 'analysis' ? state.analysis.game : state.game;
  const engine = (uci && uci.name) || 'Pelimora';
  const d = new Date();
  const date = `${d.getFullYear()}.${String(d.getMonth() + 1).padStart(2, '0')}.${String(d.getDate()).padStart(2, '0')}`;
  const headers = { Date: date };
  if (state.mode === 'analysis') {
    headers.Event = 'Analysis';
  } else {
    headers.White = state.human === 'white' ? 'You' : engine;
    headers.Black = state.human === 'black' ? 'You' : engine;
    const l = LEVELS.find((x) => x.id === (state.gameLevel || state.level));
    if (l && l.clock) headers.TimeControl = `${l.clock[0] * 60}+${l.clock[1]}`;
  }
  return game.pgn(headers);
}

async function copyPgn() {
  const text = pgnText();
  try {
    await navigator.clipboard.writeText(text);
    flash($('pgn-copy'), 'Copied');
  } catch {
    const area = $('pgn-text');
    area.value = text;
    area.closest('details').open = true;
    area.select();
    const ok = document.execCommand && document.execCommand('copy');
    flash($('pgn-copy'), ok ? 'Copied' : 'Select and copy below');
  }
}

function flash(button, text) {
  const was = button.dataset.text || button.textContent;
  button.dataset.text = was;
  button.textContent = text;
  setTimeout(() => {
    button.textContent = was;
  }, 1500);
}

function downloadPgn() {
  const blob = new Blob([pgnText()], { type: 'application/x-chess-pgn' });
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  const d = new Date();
  a.download = `pelimora-${d.toISOString().slice(0, 10)}.pgn`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// ---- saving across a reload ----

function save() {
  try {
    const clock = state.clock && {
      white: remaining('white'),
      black: remaining('black'),
      inc: state.clock.inc,
    };
    localStorage.setItem(STORAGE_KEY, JSON.stringify({
      game: state.game.toJSON(),
      human: state.human,
      level: state.level,
      gameLevel: state.gameLevel,
      clock,
      orientation: state.orientation,
      coordinates: state.coordinates,
      analysis: state.analysis && { game: state.analysis.game.toJSON() },
    }));
  } catch {
    // Private windows may refuse; the page works on without it.
  }
}

function restore() {
  let data;
  try {
    data = JSON.parse(localStorage.getItem(STORAGE_KEY) || 'null');
  } catch {
    data = null;
  }
  if (!data) return;
  try {
    state.game = Game.fromJSON(data.game);
    state.human = data.human === 'black' ? 'black' : 'white';
    if (LEVELS.some((l) => l.id === data.level)) state.level = data.level;
    state.gameLevel = data.gameLevel;
    state.clock = data.clock && {
      white: Number(data.clock.white), black: Number(data.clock.black), inc: Number(data.clock.inc),
    };
    state.orientation = data.orientation === 'black' ? 'black' : 'white';
    state.coordinates = data.coordinates !== false;
    if (data.analysis) {
      state.mode = 'analysis';
      state.analysis = { game: Game.fromJSON(data.analysis.game), running: false };
    }
  } catch {
    state.game = new Game();
    state.mode = 'play';
    state.analysis = null;
  }
}

// ---- drawing ----

function render() {
  renderBoard();
  renderStatus();
  renderMoves();
  renderGraph();
  renderThinking();
  renderClocks();
  const analysis = state.mode === 'analysis';
  $('analysis-panel').hidden = !analysis;
  $('play-panel').hidden = analysis;
  document.body.dataset.mode = state.mode;
  const game = state.game;
  const thinking = !analysis && uci && !game.outcome() && game.turn !== state.human;
  $('move-now').disabled = !thinking;
  $('move-now').hidden = analysis;
  $('takeback').disabled = !current().ply;
  if (analysis) {
    $('analysis-go').disabled = !uci || state.analysis.running;
    $('analysis-stop').disabled = !uci || !state.analysis.running;
  }
}

function renderBoard() {
  const game = current();
  const ply = viewPly();
  const pos = game.position(ply);
  const live = ply === game.ply;
  let color;
  if (state.mode === 'analysis') color = live ? pos.turn : undefined;
  else if (live && uci && !game.outcome() && pos.turn === state.human) color = state.human;
  const last = game.lastMove(ply);
  cg.set({
    fen: fenOf(pos),
    turnColor: pos.turn,
    check: pos.isCheck() ? pos.turn : false,
    lastMove: last,
    orientation: state.orientation,
    viewOnly: false,
    movable: {
      color,
      dests: color ? chessgroundDests(pos) : new Map(),
    },
  });
  $('board').dataset.ply = String(ply);
}

function renderStatus() {
  const game = current();
  const el = $('status');
  let text;
  const outcome = game.outcome();
  if (state.view !== null) text = `Looking at move ${Math.ceil(state.view / 2)}: press » to go back to the position now.`;
  else if (outcome) text = outcomeText(outcome);
  else if (!uci) text = 'Starting the engine…';
  else if (state.mode === 'analysis') {
    text = state.analysis.running ? 'Analysing: move the pieces for either side.' : 'Analysis stopped: move the pieces for either side.';
  } else if (game.turn === state.human) text = 'Your move.';
  else text = 'Pelimora is thinking…';
  el.textContent = text;
  el.dataset.outcome = outcome ? outcome.reason : '';
  el.classList.toggle('over', Boolean(outcome));
}

function renderMoves() {
  const game = current();
  const box = $('moves');
  const ply = viewPly();
  const parts = [];
  game.moves.forEach((m, i) => {
    const pos = game.position(i);
    if (pos.turn === 'white' || i === 0) {
      parts.push(`<span class="num">${pos.fullmoves}.${pos.turn === 'black' ? '..' : ''}</span>`);
    }
    const cls = i + 1 === ply ? 'move current' : 'move';
    const title = m.score ? ` title="${scoreShort(m.score)} at depth ${m.depth}"` : '';
    parts.push(`<span class="${cls}" data-ply="${i + 1}"${title}>${m.san}</span>`);
  });
  const outcome = game.outcome();
  if (outcome) parts.push(`<span class="result">${outcome.result}</span>`);
  box.innerHTML = parts.join('');
  const cur = box.querySelector('.current');
  if (cur) cur.scrollIntoView({ block: 'nearest' });
  else box.scrollTop = box.scrollHeight;
}

function renderGraph() {
  const svg = $('graph');
  const game = current();
  const W = 600;
  const H = 100;
  const n = Math.max(game.ply, 1);
  // The score after each ply: the engine's, carried over the player's moves.
  let y = 0;
  const points = [[0, H / 2]];
  game.moves.forEach((m, i) => {
    if (m.score) y = scoreScale(m.score);
    points.push([((i + 1) / n) * W, H / 2 - y * (H / 2 - 2)]);
  });
  const line = points.map(([x, v]) => `${x.toFixed(1)},${v.toFixed(1)}`).join(' ');
  // White's share below the line, black's above it, as the score bar of a board.
  const area = `0,${H} ${line} ${points[points.length - 1][0].toFixed(1)},${H}`;
  const ply = viewPly();
  const cx = (ply / n) * W;
  const mid = `<line x1="0" y1="${H / 2}" x2="${W}" y2="${H / 2}" class="mid"/>`;
  svg.innerHTML = `<rect x="0" y="0" width="${W}" height="${H}" class="bg"/>`
    + (game.ply ? `<polygon points="${area}" class="area"/>${mid}<polyline points="${line}" class="line"/>` : mid)
    + `<line x1="${cx}" y1="0" x2="${cx}" y2="${H}" class="cursor"/>`;
}

function renderThinking() {
  const t = state.think || {};
  $('think-depth').textContent = t.depth !== undefined ? String(t.depth) : '–';
  $('think-score').textContent = t.score ? scoreText(t.score) : '–';
  $('think-nps').textContent = t.nps !== undefined ? npsText(t.nps) : '–';
  $('think-pv').textContent = t.pv || '';
}

function npsText(nps) {
  if (nps >= 1e6) return `${(nps / 1e6).toFixed(2)} Mnps`;
  if (nps >= 1e3) return `${Math.round(nps / 1e3)} knps`;
  return `${nps} nps`;
}

function renderClocks() {
  const top = $('clock-top');
  const bottom = $('clock-bottom');
  const show = Boolean(state.clock) && state.mode === 'play';
  top.hidden = bottom.hidden = !show;
  document.body.classList.toggle('clocks', show);
  if (!show) return;
  const down = state.orientation;
  const up = other(down);
  const game = state.game;
  const running = uci && !game.outcome() ? game.turn : null;
  for (const [el, color] of [[top, up], [bottom, down]]) {
    el.textContent = `${color === state.human ? 'You' : 'Pelimora'} ${clockText(remaining(color))}`;
    el.classList.toggle('running', running === color);
    el.dataset.color = color;
  }
}

main();
