#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// pelimora.wasm as a UCI engine on standard input and output:
//
//     node pelimora.mjs [WASM [ARGUMENT...]]
//
// WASM is pelimora.wasm beside this script if there is one, otherwise
// dist/pelimora.wasm of the tree the script is in. Further arguments go to
// the module's command line (build-dist/wasm/bench.wasm 5, say).
//
// The module runs in a worker thread and writes its lines straight to
// standard output; this thread hands standard input to it through the
// queue of host.mjs.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker, isMainThread, workerData, parentPort } from 'node:worker_threads';

import { createInputQueue, InputWriter, runModule } from './host.mjs';

function defaultWasm() {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const beside = path.join(here, 'pelimora.wasm');
  return fs.existsSync(beside) ? beside : path.join(here, '..', '..', 'dist', 'pelimora.wasm');
}

// Every byte of a line goes out, and in one write with its line feed.
function writeLine(fd, bytes) {
  const out = new Uint8Array(bytes.length + 1);
  out.set(bytes);
  out[bytes.length] = 10;
  for (let done = 0; done < out.length;) {
    try {
      done += fs.writeSync(fd, out, done);
    } catch (e) {
      if (e.code !== 'EAGAIN') throw e;
    }
  }
}

if (isMainThread) {
  const [wasmArg, ...rest] = process.argv.slice(2);
  const wasm = path.resolve(wasmArg ?? defaultWasm());
  if (!fs.existsSync(wasm)) {
    process.stderr.write(`pelimora: ${wasm} not found\n`);
    process.exit(2);
  }
  // PELIMORA_MEMORY_MB caps the module's memory below its 4 GB.
  const limit = Number(process.env.PELIMORA_MEMORY_MB);
  const maxMemoryBytes = limit > 0 ? limit * 1048576 : undefined;
  const input = createInputQueue();
  const writer = new InputWriter(input);
  const worker = new Worker(fileURLToPath(import.meta.url), {
    workerData: { wasm, args: [path.basename(wasm), ...rest], input, maxMemoryBytes },
    stdout: false,
    stderr: false,
  });
  // Bytes waiting for room in the queue hold standard input back.
  writer.onDrained = () => process.stdin.resume();
  process.stdin.on('data', (chunk) => {
    writer.write(chunk);
    if (writer.waiting) process.stdin.pause();
  });
  process.stdin.on('end', () => writer.close());
  process.stdin.on('error', () => writer.close());
  worker.on('message', (code) => process.exit(code));
  worker.on('error', (e) => {
    process.stderr.write(`pelimora: ${e && e.stack ? e.stack : e}\n`);
    process.exit(1);
  });
} else {
  const code = runModule({
    wasmBytes: fs.readFileSync(workerData.wasm),
    maxMemoryBytes: workerData.maxMemoryBytes,
    input: workerData.input,
    args: workerData.args,
    onOutput: (line) => writeLine(1, line),
    onError: (line) => writeLine(2, line),
  });
  parentPort.postMessage(code);
}
