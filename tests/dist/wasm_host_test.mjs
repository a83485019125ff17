// SPDX-License-Identifier: GPL-3.0-or-later
// The input queue of web/engine/host.mjs, in a ring far smaller than the
// engine's, so that lines wrap around its end and outgrow it: every byte
// arrives once and in order, whatever the sizes of the reads, and the
// test for a pending line sees whole lines and the end of input only; and
// a write that lands just as the reader goes to sleep wakes it.
//
//     node tests/dist/wasm_host_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Worker } from 'node:worker_threads';
import { createInputQueue, InputReader, InputWriter } from '../../web/engine/host.mjs';

const HOST = new URL('../../web/engine/host.mjs', import.meta.url).href;

// Reads the queue to its end in another thread, `size` bytes at most a
// read (1 as the engine's C library does), and gives back what it read.
function readAll(queue, size) {
  const code = `
    const { workerData, parentPort } = require('node:worker_threads');
    import(workerData.host).then(({ InputReader }) => {
      const reader = new InputReader(workerData.queue), got = [], into = new Uint8Array(workerData.size);
      for (let n; (n = reader.read(into)) > 0;) got.push(...into.subarray(0, n));
      parentPort.postMessage(got);
    });`;
  const worker = new Worker(code, { eval: true, workerData: { host: HOST, queue, size } });
  return new Promise((resolve, reject) => {
    worker.on('message', (got) => resolve(Buffer.from(got).toString('latin1')));
    worker.on('error', reject);
  });
}

const LONG = `position startpos moves ${'g1f3 g8f6 f3g1 f6g8 '.repeat(40)}\n`;
const CASES = [
  // name, queue bytes, read size, what is written (in these pieces)
  ['lines shorter than the ring', 64, 1, ['uci\n', 'isready\n', 'go depth 3\n', 'stop\n']],
  // A first line whose length is not the ring's: the next ones wrap around.
  ['a line many times the ring', 16, 1, ['uci\n', LONG, 'quit\n']],
  ['reads larger than the ring', 16, 100, ['isready\n', LONG, 'go\n']],
  ['pieces that end inside a line, no last line feed', 16, 3, ['posi', 'tion start', 'pos\ngo', ' infinite\nst', 'op']],
  ['bytes that are not text', 16, 3, [new Uint8Array([0, 255, 13, 10, 128, 10, 0])]],
];

const text = (piece) => (typeof piece === 'string' ? piece : Buffer.from(piece).toString('latin1'));

// One thread, the reads and the writer's refills taking turns: the ring is
// never emptied at its end, so every refill after the first wraps around.
test('every byte is read once and in order', () => {
  for (const [name, bytes, size, pieces] of CASES) {
    const queue = createInputQueue(bytes);
    const writer = new InputWriter(queue), reader = new InputReader(queue);
    const into = new Uint8Array(size);
    let got = '', written = '';
    for (const piece of pieces) {
      writer.write(piece);
      written += text(piece);
      while (got.length < written.length) {
        got += text(into.subarray(0, reader.read(into)));
        writer.flush();
      }
    }
    writer.close();
    assert.equal(got, written, name);
    assert.equal(reader.read(into), 0, `${name}: end of input`);
  }
});

// The engine's thread waits in Atomics.wait while the queue is empty.
test('a reader in another thread waits for input and sees it end', async () => {
  const pieces = ['uci\n', LONG, 'go infinite\n', 'stop\n'];
  const queue = createInputQueue(16);
  const reading = readAll(queue, 1);
  const writer = new InputWriter(queue);
  for (const piece of pieces) {
    await new Promise((resolve) => setTimeout(resolve, 20));
    writer.write(piece);
  }
  writer.close();
  assert.equal(await reading, pieces.join(''));
});

test('a line is pending once it is whole, and input that has ended is pending', () => {
  const queue = createInputQueue(16);
  const writer = new InputWriter(queue), reader = new InputReader(queue);
  const into = new Uint8Array(1);
  assert.equal(reader.pending(), false);
  writer.write('sto');
  assert.equal(reader.pending(), false, 'part of a line');
  writer.write('p\nis');
  assert.equal(reader.pending(), true, 'a whole line');
  for (let i = 0; i < 5; i++) reader.read(into);
  assert.equal(reader.pending(), false, 'the line has been read; part of the next waits');
  writer.close();
  assert.equal(reader.pending(), true, 'input has ended');
  reader.read(into);
  reader.read(into);
  assert.equal(reader.read(into), 0, 'end of input');
});

// The writer counts a line's line feed just after its bytes; an engine
// thread that reads the bytes in between has counted the line feed first.
// The line is not pending then: a search that took it for one would wait
// in read() for a line that has already been read.
test('a line read before the writer has counted it is not pending', () => {
  const queue = createInputQueue(16);
  const writer = new InputWriter(queue), reader = new InputReader(queue);
  const into = new Uint8Array(16);
  writer.write('go movetime 1\n');
  // The header word of the line feeds written (LINES_IN), set back to
  // where it stood when the bytes were there but not yet counted.
  const linesIn = new Int32Array(queue, 8, 1);
  Atomics.sub(linesIn, 0, 1);
  assert.equal(reader.read(into), 14);
  assert.equal(reader.pending(), false, 'the reader is one line ahead of the writer\'s count');
  Atomics.add(linesIn, 0, 1);
  assert.equal(reader.pending(), false, 'nothing more is written');
  writer.write('stop\n');
  assert.equal(reader.pending(), true);
});

test('an engine that has gone takes no more input', () => {
  const queue = createInputQueue(16);
  const writer = new InputWriter(queue), reader = new InputReader(queue);
  writer.write('x'.repeat(40));
  assert.equal(writer.waiting, true, 'the ring is full');
  writer.discard();
  writer.write('quit\n');
  assert.equal(writer.waiting, false);
  const into = new Uint8Array(64);
  assert.equal(reader.read(into), 16);
});

// A writer that answers at once: two threads pass a byte back and forth
// through two queues. The echo thread reads its queue with read(), which
// waits while the queue is empty; the other thread spins until the echo
// is there and sends the next byte at once, so that now and then it lands
// while the echo thread is between finding its queue empty and going to
// sleep. A reader that then waits on a fresh look at the change counter,
// not on the one it saw with the queue empty, sleeps through that byte,
// and both threads stop for good: no round for seconds.
test('a write landing just as the reader goes to wait wakes it', { timeout: 300000 }, async () => {
  const ROUNDS = 300000;
  const toEcho = createInputQueue(16);
  const back = createInputQueue(16);
  const progress = new Int32Array(new SharedArrayBuffer(4));
  const code = `
    const { workerData, parentPort } = require('node:worker_threads');
    import(workerData.host).then(({ InputReader, InputWriter }) => {
      const { role, rounds, toEcho, back, progress } = workerData;
      const one = new Uint8Array(1);
      if (role === 'echo') {
        const reader = new InputReader(toEcho), writer = new InputWriter(back);
        // Until the input ends: the other side may stop early.
        while (reader.read(one) === 1) writer.write(one);
      } else {
        // A while of spinning (a machine with one free core gets on with a
        // read() that waits), and eight seconds of rounds at most.
        const writer = new InputWriter(toEcho), reader = new InputReader(back);
        const written = new Int32Array(back, 0, 1);
        const until = performance.now() + 8000;
        for (let i = 0, seen = 0; i < rounds; i++) {
          writer.write(new Uint8Array([i & 255]));
          for (let k = 0; k < 100000 && Atomics.load(written, 0) === seen; k++);
          if (reader.read(one) !== 1 || one[0] !== (i & 255)) throw new Error('a byte went astray at ' + i);
          seen = Atomics.load(written, 0);
          Atomics.store(progress, 0, i + 1);
          if (performance.now() > until) break;
        }
        writer.close();
      }
      parentPort.postMessage('done');
    });`;
  const start = (role) => new Worker(code, { eval: true, workerData: { host: HOST, role, rounds: ROUNDS, toEcho, back, progress } });
  const workers = [start('echo'), start('send')];
  const ended = Promise.all(workers.map((w) => new Promise((resolve, reject) => {
    w.on('message', resolve);
    w.on('error', reject);
  })));
  // A round takes some microseconds; ten seconds without one is a reader
  // asleep with a byte waiting, which nothing will wake.
  let timer;
  const hung = new Promise((resolve) => {
    let last = -1;
    timer = setInterval(() => {
      const now = Atomics.load(progress, 0);
      if (now === last) resolve(`hung after ${now} of ${ROUNDS} rounds`);
      last = now;
    }, 10000);
  });
  const result = await Promise.race([ended, hung]);
  clearInterval(timer);
  if (typeof result === 'string') await Promise.all(workers.map((w) => w.terminate()));
  assert.ok(Array.isArray(result), result);
});
