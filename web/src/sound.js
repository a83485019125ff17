// SPDX-License-Identifier: GPL-3.0-or-later
// The sounds of the game's moves, made with the Web Audio API (nothing is
// fetched): a knock for a move, a heavier double knock for a capture, two
// high notes for a check, and the switch that turns them off, kept across
// a reload. Each sound played is counted on the body (data-sounds,
// data-last-sound), for the tests.
import { $, state } from './state.js';

let audio = null;

function context() {
  const Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) return null;
  if (!audio) audio = new Ctx();
  if (audio.state === 'suspended') audio.resume().catch(() => {});
  return audio;
}

// The kind of sound of a move by its SAN: 'check', 'capture' or 'move'.
export function soundOf(san) {
  if (/[+#]/.test(san)) return 'check';
  if (san.includes('x')) return 'capture';
  return 'move';
}

// A knock: noise through a band-pass filter, dying away within dur s.
function knock(ac, at, { freq, dur, gain }) {
  const length = Math.ceil(ac.sampleRate * dur);
  const buffer = ac.createBuffer(1, length, ac.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < length; i++) data[i] = (Math.random() * 2 - 1) * (1 - i / length) ** 3;
  const src = ac.createBufferSource();
  src.buffer = buffer;
  const filter = ac.createBiquadFilter();
  filter.type = 'bandpass';
  filter.frequency.value = freq;
  filter.Q.value = 1.2;
  const g = ac.createGain();
  g.gain.value = gain;
  src.connect(filter).connect(g).connect(ac.destination);
  src.start(at);
}

function note(ac, at, { freq, dur, gain }) {
  const osc = ac.createOscillator();
  osc.type = 'sine';
  osc.frequency.value = freq;
  const g = ac.createGain();
  g.gain.setValueAtTime(gain, at);
  g.gain.exponentialRampToValueAtTime(0.0001, at + dur);
  osc.connect(g).connect(ac.destination);
  osc.start(at);
  osc.stop(at + dur);
}

// Plays the sound of a move by its SAN, if the sounds are on.
export function moveSound(san) {
  if (!state.sounds) return;
  const kind = soundOf(san);
  const body = document.body.dataset;
  body.sounds = String(Number(body.sounds || 0) + 1);
  body.lastSound = kind;
  let ac;
  try {
    ac = context();
  } catch {
    ac = null;
  }
  if (!ac) return;
  const t = ac.currentTime + 0.01;
  if (kind === 'capture') {
    knock(ac, t, { freq: 900, dur: 0.09, gain: 2.2 });
    knock(ac, t + 0.05, { freq: 600, dur: 0.08, gain: 1.6 });
  } else {
    knock(ac, t, { freq: 1400, dur: 0.07, gain: 1.6 });
  }
  if (kind === 'check') {
    note(ac, t + 0.02, { freq: 880, dur: 0.18, gain: 0.15 });
    note(ac, t + 0.12, { freq: 1175, dur: 0.22, gain: 0.12 });
  }
}

export function createSoundSwitch(onChange) {
  $('sounds').checked = state.sounds;
  $('sounds').addEventListener('change', () => {
    state.sounds = $('sounds').checked;
    // A click is what lets the browser start the sound.
    if (state.sounds) context();
    onChange();
  });
}
