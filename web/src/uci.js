// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the UCI conversation with the engine: one search at a
// time, its info lines handed on as they come, its bestmove as a promise.

// The words of an info line: { depth, seldepth, cp | mate, bound, nodes,
// nps, time, pv: [...] }; undefined for "info string".
export function parseInfo(line) {
  const t = line.trim().split(/\s+/);
  if (t[0] !== 'info' || t[1] === 'string') return undefined;
  const info = {};
  for (let i = 1; i < t.length; i++) {
    const word = t[i];
    switch (word) {
      case 'depth':
      case 'seldepth':
      case 'multipv':
      case 'nodes':
      case 'nps':
      case 'time':
      case 'hashfull':
      case 'currmovenumber':
        info[word] = Number(t[++i]);
        break;
      case 'currmove':
        info.currmove = t[++i];
        break;
      case 'score':
        while (i + 1 < t.length) {
          const what = t[i + 1];
          if (what === 'cp' || what === 'mate') {
            info[what] = Number(t[i + 2]);
            i += 2;
          } else if (what === 'lowerbound' || what === 'upperbound') {
            info.bound = what;
            i += 1;
          } else break;
        }
        break;
      case 'pv':
        info.pv = t.slice(i + 1);
        i = t.length;
        break;
      case 'string':
        i = t.length;
        break;
      default:
        break;
    }
  }
  return info;
}

// The engine's word that it did not take the position it was sent, as it
// was sent: an invalid FEN, a malformed or an illegal move.
const REFUSAL = /^info string ((?:invalid FEN .*; the position is unchanged)|(?:(?:malformed|illegal) move .*; the moves from it on are ignored))\s*$/;

// The engine's defaults of the options the page sets: one line, its own
// evaluation, a table of 8 MB.
export const ENGINE_DEFAULTS = { MultiPV: '1', 'Review Eval': 'false', Hash: '8' };

export class Uci {
  // client: { send(line), terminate() } from startEngine; the caller hands
  // each line the engine writes to receive().
  constructor(send) {
    this.send = send;
    this.name = '';
    this.waiting = []; // { word, resolve } for uciok and readyok
    this.search = null; // { onInfo, resolve, cancelled, done }
    // Commands that wait for the engine go one after the other; a cancel
    // drops those still waiting (epoch).
    this.chain = Promise.resolve();
    this.epoch = 0;
    // The value of each option as last sent: name -> value, from the
    // engine's defaults.
    this.options = { ...ENGINE_DEFAULTS };
  }

  receive(line) {
    const word = line.split(/\s+/, 1)[0];
    if (word === 'id' && line.startsWith('id name ')) this.name = line.slice(8).trim();
    if (word === 'uciok' || word === 'readyok') {
      const i = this.waiting.findIndex((w) => w.word === word);
      if (i >= 0) this.waiting.splice(i, 1)[0].resolve();
    } else if (word === 'info' && this.search) {
      const refusal = line.match(REFUSAL);
      if (refusal) this.search.refusal = refusal[1];
      const info = parseInfo(line);
      // A refused position leaves the engine in another one: its lines are not this search's.
      if (info && !this.search.cancelled && !this.search.refusal) this.search.onInfo(info);
    } else if (word === 'bestmove' && this.search) {
      const t = line.trim().split(/\s+/);
      const search = this.search;
      this.search = null;
      search.resolve({
        bestmove: t[1],
        ponder: t[2] === 'ponder' ? t[3] : undefined,
        cancelled: search.cancelled,
        refusal: search.refusal,
      });
    }
  }

  ask(command, word) {
    return new Promise((resolve) => {
      this.waiting.push({ word, resolve });
      this.send(command);
    });
  }

  async init() {
    await this.ask('uci', 'uciok');
    await this.ask('isready', 'readyok');
    return this.name;
  }

  // Runs step once the steps before it are done.
  queue(step) {
    const run = this.chain.then(step);
    this.chain = run.then(() => {}, () => {});
    return run;
  }

  // Stops the search that runs, if any, and waits for its bestmove, which
  // is dropped; a search asked for before and not begun yet never begins.
  async cancel() {
    this.epoch++;
    await this.stopSearch();
  }

  async stopSearch() {
    const search = this.search;
    if (!search) return;
    search.cancelled = true;
    this.send('stop');
    await search.done;
  }

  // "Move now": the search ends and its bestmove is played.
  stop() {
    if (this.search && !this.search.cancelled) this.send('stop');
  }

  get searching() {
    return Boolean(this.search && !this.search.cancelled);
  }

  newGame() {
    this.epoch++;
    return this.queue(async () => {
      await this.stopSearch();
      this.send('ucinewgame');
      await this.ask('isready', 'readyok');
    });
  }

  // Searches the position (a FEN and the UCI moves after it) with the words
  // of a go command; resolves to { bestmove, cancelled, refusal } when it
  // ends, refusal the engine's words when it did not take the position. A
  // search that still runs is cancelled first. options: [[name, value]] the
  // engine is to have for this search, sent (setoption) before the position
  // where they differ from the values sent last.
  go(fen, moves, words, onInfo, options = []) {
    const epoch = this.epoch;
    const started = this.queue(async () => {
      await this.stopSearch();
      if (epoch !== this.epoch) return { bestmove: undefined, cancelled: true };
      const search = { onInfo, cancelled: false };
      search.done = new Promise((resolve) => {
        search.resolve = resolve;
      });
      this.search = search;
      for (const [name, value] of options) {
        if (this.options[name] === value) continue;
        this.options[name] = value;
        this.send(`setoption name ${name} value ${value}`);
      }
      this.send(`position fen ${fen}${moves.length ? ' moves ' + moves.join(' ') : ''}`);
      this.send(`go ${words}`);
      return { search };
    });
    return started.then((s) => (s.search ? s.search.done : s));
  }
}
