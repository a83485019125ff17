// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's input queue (web/engine/host.mjs) caught between a line's
// bytes and its count: the writer publishes the bytes first and counts the
// line feed after, and a reader that takes the line in between must not
// see a line pending afterwards, or the engine's next poll in a search
// waits in its read until another command comes (a review's search stood
// at depth 4 until "stop" so, one time in a few on a loaded machine).
//
//     node web/tests/host.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createInputQueue, InputReader, InputWriter } from '../engine/host.mjs';

// The queue's header words and the ring's place, as host.mjs lays them out.
const WRITTEN = 0;
const LINES_IN = 2;
const CHANGES = 5;
const HEADER_BYTES = 32;

test('a line read before its line feed is counted in is not pending after', () => {
  const queue = createInputQueue(64);
  const header = new Int32Array(queue, 0, HEADER_BYTES / 4);
  const ring = new Uint8Array(queue, HEADER_BYTES);
  const reader = new InputReader(queue);
  // The writer's first half: the bytes of "go\n" and their count.
  ring.set(new TextEncoder().encode('go\n'), 0);
  Atomics.store(header, WRITTEN, 3);
  Atomics.add(header, CHANGES, 1);
  const into = new Uint8Array(16);
  assert.equal(reader.read(into), 3);
  assert.equal(reader.pending(), false, 'the line read is not pending');
  // The writer's second half: the line feed counted in.
  Atomics.add(header, LINES_IN, 1);
  assert.equal(reader.pending(), false, 'nor once it is counted');
  // The next line is.
  new InputWriter(queue).write('stop\n');
  assert.equal(reader.pending(), true);
  assert.equal(reader.read(into), 5);
  assert.equal(reader.pending(), false);
});
