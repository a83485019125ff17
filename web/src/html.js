// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the page writes HTML from data: the html`...` template, in
// which every value put in is escaped as text, unless it is itself made by
// html`...` (or a list of such). A name from a PGN, a saved comment, a depth
// read back from storage: none of it can become markup. No DOM: Node runs
// it too.
//
//     html`<span class="move" title="${title}">${san}</span>`   // -> an Html
//     box.innerHTML = html`<b>${score}</b> ${moves}`;           // moves: Html[]
//
// Everything else on the page is written as text (textContent).

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// Text made safe for HTML, in an element or in an attribute's quotes.
export function esc(text) {
  return String(text).replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

// HTML made by html`...`: its toString() is the markup.
export class Html {
  constructor(text) {
    this.text = text;
  }

  toString() {
    return this.text;
  }
}

function part(value) {
  if (value instanceof Html) return value.text;
  if (Array.isArray(value)) return value.map(part).join('');
  if (value === undefined || value === null || value === false) return '';
  return esc(value);
}

export function html(strings, ...values) {
  let out = strings[0];
  values.forEach((v, i) => {
    out += part(v) + strings[i + 1];
  });
  return new Html(out);
}

// Html items joined with sep (a space by default), the empty ones left out.
export function join(items, sep = ' ') {
  return new Html(items.map(part).filter(Boolean).join(esc(sep)));
}
