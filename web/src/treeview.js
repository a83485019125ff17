// SPDX-License-Identifier: GPL-3.0-or-later
// A move tree as the move list shows it, and a game's tags, as HTML. No
// DOM: Node runs it too.
//
//     treeHtml(tree, current) -> the move list's HTML
//     tagsHtml(headers)       -> the players, the event, and all the tags
//
// The move list is the main line in rows of a move number, white's move and
// black's (the grid of .moves); under a move, a paragraph (.variation) for
// each side line that leaves from before it, its own side lines in
// brackets, and the move's comments (.comments). Each move is a
// <span class="move" data-node="id">, the one shown also .current; a
// main-line move with a clock from the PGN is in a <span class="cell"> with
// it (.clk). All of it is written with html`...` (html.js).
import { scoreText } from './game.js';
import { Html, html, join } from './html.js';

const NAGS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };

// The text of a clock from a PGN's [%clk]: "4:59", "1:02:03", "0:09.4".
export function pgnClockText(ms) {
  const t = Math.max(0, ms);
  const s = Math.floor(t / 1000);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = String(s % 60).padStart(2, '0');
  if (h) return `${h}:${String(m).padStart(2, '0')}:${sec}`;
  return t < 10000 ? `${m}:${sec}.${Math.floor((t % 1000) / 100)}` : `${m}:${sec}`;
}

// A move's title: this engine's score and depth, else the PGN's evaluation.
export function moveTitle(n) {
  if (n.score) return `${scoreText(n.score)} at depth ${n.depth}`;
  if (n.eval) return `${scoreText(n.eval.score)}${n.eval.depth !== undefined ? ` at depth ${n.eval.depth}` : ''} (from the PGN)`;
  return undefined;
}

const commentHtml = (list) => join(list.map((c) => html`<span class="comment">${c}</span>`));

export function treeHtml(tree, current) {
  // A move; on the main line (cell) with its clock beside it, in a cell of
  // the grid of its own.
  const moveHtml = (n, number, cell = false) => {
    const cls = n === current ? 'move current' : 'move';
    const title = moveTitle(n);
    const glyphs = n.nags.map((g) => NAGS[g] || '').join('');
    const move = html`${number ? html`<span class="num">${number}</span>` : ''}<span class="${cls}" data-node="${n.id}"${title ? html` title="${title}"` : ''}>${n.san}${glyphs}</span>`;
    if (!cell || n.clock === undefined) return move;
    return html`<span class="cell">${move}<span class="clk">${pgnClockText(n.clock)}</span></span>`;
  };
  // A move's number in a side line: before white's moves, and before
  // black's where the text was cut (the line's start, after a comment or a
  // side line).
  const numberOf = (n, force) => {
    const p = n.parent.pos;
    if (p.turn === 'white') return `${p.fullmoves}.`;
    return force ? `${p.fullmoves}...` : '';
  };
  // A side line from n on, as text; its side lines in brackets, which are
  // taken from a list rather than by recursion (a side line may be long,
  // and hold others).
  const OPEN = html`<span class="paren">(</span>`;
  const CLOSE = html`<span class="paren">)</span>`;
  const inline = (start) => {
    const out = [];
    const todo = [{ from: start }];
    while (todo.length) {
      const job = todo.pop();
      if (job.close) {
        out.push(CLOSE);
        continue;
      }
      if (job.open) out.push(OPEN);
      let force = true;
      for (let m = job.from; m; m = m.children[0]) {
        out.push(commentHtml(m.startingComments));
        out.push(moveHtml(m, numberOf(m, force || m.startingComments.length > 0)));
        out.push(commentHtml(m.comments));
        force = m.comments.length > 0;
        const sides = m.parent.children.slice(1);
        if ((job.resume || m !== job.from) && m === m.parent.children[0] && sides.length) {
          // The side lines in brackets here, then the rest of this line.
          if (m.children[0]) todo.push({ from: m.children[0], resume: true });
          for (let i = sides.length - 1; i >= 0; i--) todo.push({ close: true }, { from: sides[i], open: true });
          break;
        }
      }
    }
    // Spaces between the words, none inside the brackets' edges.
    const words = [];
    let after = true; // at the start, or just after a "("
    for (const item of out) {
      const t = String(item);
      if (!t) continue;
      if (!after && item !== CLOSE) words.push(' ');
      words.push(t);
      after = item === OPEN;
    }
    return new Html(words.join(''));
  };
  const parts = [];
  if (tree.comments.length) parts.push(html`<div class="comments">${commentHtml(tree.comments)}</div>`);
  let n = tree.root;
  let renumber = false;
  while (n.children.length) {
    const [main, ...sides] = n.children;
    const white = n.pos.turn === 'white';
    if (white || n === tree.root || renumber) {
      parts.push(html`<span class="num">${n.pos.fullmoves}.</span>`);
      if (!white) parts.push(html`<span class="gap">…</span>`);
    }
    renumber = false;
    parts.push(moveHtml(main, '', true));
    const after = [];
    const said = main.startingComments.concat(main.comments);
    if (said.length) after.push(html`<div class="comments">${commentHtml(said)}</div>`);
    for (const s of sides) after.push(html`<div class="variation">${inline(s)}</div>`);
    if (after.length) {
      // The row is cut: a gap for black's move, the side lines, and black's
      // move numbered again after them.
      if (white && main.children.length) parts.push(html`<span class="gap">…</span>`);
      parts.push(...after);
      renumber = white && main.children.length > 0;
    }
    n = main;
  }
  const outcome = tree.outcome(n);
  const result = outcome ? outcome.result : tree.headers.get('Result');
  if (result && result !== '*') parts.push(html`<span class="result">${result}</span>`);
  return html`${parts}`;
}

export function tagsHtml(headers) {
  const known = (k) => {
    const v = headers.get(k);
    return v && !/^[?.-]*$/.test(v) ? v : '';
  };
  const where = [known('Event'), known('Site'), known('Date'), known('Round') && `round ${known('Round')}`]
    .filter(Boolean).join(', ');
  const result = known('Result') && known('Result') !== '*' ? known('Result') : '';
  const rows = [...headers].map(([k, v]) => html`<tr><th>${k}</th><td>${v}</td></tr>`);
  return html`<div class="players"><span class="player">${known('White') || '?'}</span> – <span class="player">${known('Black') || '?'}</span>${result ? html` <b>${result}</b>` : ''}</div>${
    where ? html`<div class="quiet where">${where}</div>` : ''}<details><summary>Tags</summary><table>${rows}</table></details>`;
}
