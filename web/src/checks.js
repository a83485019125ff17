// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of data the page did not make itself this time: the record a
// reload reads back from the browser's storage, which a browser, an older
// page or a person may have changed. Each returns the value it checked, or
// throws a Refused whose words say what is wrong ("its white time is not a
// number"), which the reader (storage.js) shows in its notice. No DOM: Node
// runs it too.
//
//     const c = object(data, 'the clock');
//     number(c.white, 0, MAX_CLOCK_MS, 'its white time');

export class Refused extends Error {}

export function refuse(why) {
  throw new Refused(why);
}

export const isObject = (v) => typeof v === 'object' && v !== null && !Array.isArray(v);

export function object(v, what) {
  if (!isObject(v)) refuse(`${what} is not a record`);
  return v;
}

export function array(v, max, what) {
  if (!Array.isArray(v)) refuse(`${what} is not a list`);
  if (v.length > max) refuse(`${what} has more than ${max} entries`);
  return v;
}

export function string(v, max, what) {
  if (typeof v !== 'string') refuse(`${what} is not text`);
  if (v.length > max) refuse(`${what} is longer than ${max} characters`);
  return v;
}

export function boolean(v, what) {
  if (typeof v !== 'boolean') refuse(`${what} is neither true nor false`);
  return v;
}

// A finite number from min to max (NaN, Infinity and text are refused).
export function number(v, min, max, what) {
  if (typeof v !== 'number' || !Number.isFinite(v)) refuse(`${what} is not a number`);
  if (v < min || v > max) refuse(`${what} is not from ${min} to ${max}`);
  return v;
}

export function integer(v, min, max, what) {
  number(v, min, max, what);
  if (!Number.isInteger(v)) refuse(`${what} is not a whole number`);
  return v;
}

export function oneOf(v, values, what) {
  if (!values.includes(v)) refuse(`${what} is none of ${values.map((x) => JSON.stringify(x)).join(', ')}`);
  return v;
}

// The value, or fallback when it is left out (undefined).
export const optional = (v, check, fallback = undefined) => (v === undefined ? fallback : check(v));

// A move as UCI writes it ("e2e4", "b7b8q"); whether it is legal is the
// game's to say.
export function uci(v, what) {
  if (typeof v !== 'string' || !/^[a-h][1-8][a-h][1-8][qrbnk]?$/.test(v)) refuse(`${what} is not a move`);
  return v;
}

// An engine's score from white's side: { cp } or { mate }, nothing else.
export function score(v, what) {
  object(v, what);
  if (v.mate !== undefined) return { mate: integer(v.mate, -1000, 1000, `${what}'s mate`) };
  return { cp: integer(v.cp, -100000, 100000, what) };
}
