// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's thinking (its depth, score and line, the graph of its scores,
// the scores on its moves in the list) is hidden during a game, as a
// person's would be, unless the player shows it with the switch, which a
// reload keeps. It shows in an analysis and once the game is over.
import { $, addView, render, state } from './state.js';
import { boolean } from './checks.js';
import { addStoredPart, save } from './storage.js';

// The switch: the thinking shown during a game too.
let always = false;

// Registered as the module loads: the page restores before it builds.
addStoredPart('showThinking', {
  label: 'the Show thinking switch',
  save: () => always,
  read: (value) => boolean(value, 'it'),
  restore: (value) => {
    always = value;
  },
});

export function thinkingShown() {
  return always || state.mode !== 'play' || Boolean(state.game.outcome());
}

export function createThinkingSwitch() {
  const box = $('show-thinking');
  box.checked = always;
  box.addEventListener('change', () => {
    always = box.checked;
    save();
    render();
  });
  // The graph is the move list's (movelist.js), which asks thinkingShown().
  addView('thinking-shown', () => {
    $('thinking').hidden = !thinkingShown();
  });
}
