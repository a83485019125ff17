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
// <span class="move" data-node="id">, the one shown also .current.
import { scoreText } from './game.js';

const NAGS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };

export function esc(text) {
  return String(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));
}

const commentHtml = (list) => list.map((c) => `<span class="comment">${esc(c)}</span>`).join(' ');

export function treeHtml(tree, current) {
  const moveHtml = (n, number) => {
    const cls = n === current ? 'move current' : 'move';
    const title = n.score ? ` title="${esc(scoreText(n.score))} at depth ${n.depth}"` : '';
    const glyphs = n.nags.map((g) => NAGS[g] || '').join('');
    return `${number ? `<span class="num">${number}</span>` : ''}<span class="${cls}" data-node="${n.id}"${title}>${esc(n.san)}${glyphs}</span>`;
  };
  // A move's number in a side line: before white's moves, and before
  // black's where the text was cut (the line's start, after a comment or a
  // side line).
  const numberOf = (n, force) => {
    const p = n.parent.pos;
    if (p.turn === 'white') return `${p.fullmoves}.`;
    return force ? `${p.fullmoves}...` : '';
  };
  // A side line from n on, as text; its side lines in brackets.
  const inline = (n) => {
    const out = [];
    let force = true;
    for (let m = n; m; m = m.children[0]) {
      out.push(commentHtml(m.startingComments));
      out.push(moveHtml(m, numberOf(m, force || m.startingComments.length > 0)));
      out.push(commentHtml(m.comments));
      force = m.comments.length > 0;
      const sides = m.parent.children.slice(1);
      if (m !== n && m === m.parent.children[0] && sides.length) {
        for (const s of sides) out.push(`<span class="paren">(</span>${inline(s)}<span class="paren">)</span>`);
        force = true;
      }
    }
    return out.filter(Boolean).join(' ');
  };
  const parts = [];
  if (tree.comments.length) parts.push(`<div class="comments">${commentHtml(tree.comments)}</div>`);
  let n = tree.root;
  let renumber = false;
  while (n.children.length) {
    const [main, ...sides] = n.children;
    const white = n.pos.turn === 'white';
    if (white || n === tree.root || renumber) {
      parts.push(`<span class="num">${n.pos.fullmoves}.</span>`);
      if (!white) parts.push('<span class="gap">…</span>');
    }
    renumber = false;
    parts.push(moveHtml(main, ''));
    const after = [];
    const said = main.startingComments.concat(main.comments);
    if (said.length) after.push(`<div class="comments">${commentHtml(said)}</div>`);
    for (const s of sides) after.push(`<div class="variation">${inline(s)}</div>`);
    if (after.length) {
      // The row is cut: a gap for black's move, the side lines, and black's
      // move numbered again after them.
      if (white && main.children.length) parts.push('<span class="gap">…</span>');
      parts.push(...after);
      renumber = white && main.children.length > 0;
    }
    n = main;
  }
  const outcome = tree.outcome(n);
  const result = outcome ? outcome.result : tree.headers.get('Result');
  if (result && result !== '*') parts.push(`<span class="result">${esc(result)}</span>`);
  return parts.join('');
}

export function tagsHtml(headers) {
  const known = (k) => {
    const v = headers.get(k);
    return v && !/^[?.-]*$/.test(v) ? v : '';
  };
  const players = `${known('White') || '?'} – ${known('Black') || '?'}`;
  const where = [known('Event'), known('Site'), known('Date'), known('Round') && `round ${known('Round')}`]
    .filter(Boolean).join(', ');
  const result = known('Result') && known('Result') !== '*' ? known('Result') : '';
  const rows = [...headers].map(([k, v]) => `<tr><th>${esc(k)}</th><td>${esc(v)}</td></tr>`).join('');
  return `<div class="players">${esc(players)}${result ? ` <b>${esc(result)}</b>` : ''}</div>`
    + (where ? `<div class="quiet">${esc(where)}</div>` : '')
    + `<details><summary>Tags</summary><table>${rows}</table></details>`;
}
