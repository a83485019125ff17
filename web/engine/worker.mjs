// SPDX-License-Identifier: GPL-3.0-or-later
// The Web Worker that runs pelimora.wasm for a page (client.mjs starts it).
// Its messages are private to client.mjs:
//   in:  { wasmUrl, input }           input: the queue from createInputQueue
//   out: { line }                     one line of the engine's output
//        { exit }                     its exit status, once it has ended
//        { error }                    a line of its standard error
//        { error, ended: true }       why it could not start, or stopped
// Once the engine runs, this thread stays inside it: commands reach it
// through the queue alone, never as messages.
import { runModule } from './host.mjs';

const decoder = new TextDecoder();

self.onmessage = async ({ data: { wasmUrl, input } }) => {
  self.onmessage = null;
  let wasmBytes;
  try {
    const response = await fetch(wasmUrl);
    if (!response.ok) throw new Error(`${wasmUrl}: ${response.status} ${response.statusText}`);
    wasmBytes = await response.arrayBuffer();
  } catch (e) {
    self.postMessage({ error: `the engine could not be loaded: ${e.message || e}`, ended: true });
    return;
  }
  try {
    const exit = runModule({
      wasmBytes,
      input,
      onOutput: (line) => self.postMessage({ line: decoder.decode(line) }),
      onError: (line) => self.postMessage({ error: decoder.decode(line) }),
    });
    self.postMessage({ exit });
  } catch (e) {
    self.postMessage({ error: `the engine stopped: ${e.message || e}`, ended: true });
  }
};
