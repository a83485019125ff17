// SPDX-License-Identifier: GPL-3.0-or-later
// The FEN of the position looked at, shown below the moves with a button
// that copies it.
import { fenOf } from './game.js';
import { $, addView, current, viewPly } from './state.js';

export function createFenView() {
  $('fen-copy').addEventListener('click', copyFen);
  addView('fen', () => {
    $('fen-shown').value = fenOf(current().position(viewPly()));
  });
}

async function copyFen() {
  const text = $('fen-shown').value;
  let ok;
  try {
    await navigator.clipboard.writeText(text);
    ok = true;
  } catch {
    $('fen-shown').select();
    ok = Boolean(document.execCommand && document.execCommand('copy'));
  }
  const button = $('fen-copy');
  button.textContent = ok ? 'Copied' : 'Select and copy';
  setTimeout(() => {
    button.textContent = 'Copy FEN';
  }, 1500);
}
