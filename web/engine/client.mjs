// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the engine: a Web Worker runs pelimora.wasm
// (worker.mjs), and commands go to it through a queue in shared memory,
// so that they reach it while it searches.
//
//     const why = engineSupport();        // null when the engine can run here
//     const engine = startEngine({ workerUrl, wasmUrl, onLine });
//     engine.send('uci');                 // one command line, no line feed
//     engine.terminate();
import { createInputQueue, InputWriter } from './host.mjs';

// null when this browser can run the engine on this page; otherwise a
// sentence that says what is missing and what to do.
export function engineSupport() {
  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function')
    return 'This browser cannot run WebAssembly in a Web Worker: please use a current browser.';
  if (typeof SharedArrayBuffer !== 'function' || typeof Atomics !== 'object'
      || globalThis.crossOriginIsolated === false)
    return 'This page is not cross-origin isolated, so the engine cannot share memory with it: '
      + 'the page must be served with the headers Cross-Origin-Opener-Policy: same-origin '
      + 'and Cross-Origin-Embedder-Policy: require-corp.';
  return null;
}

// Starts the engine. onLine(text) gets each line it writes, without the
// line feed, in order; onExit(status) and onError(text), both optional,
// hear that it has ended or failed.
export function startEngine({ workerUrl, wasmUrl, onLine, onExit = () => {}, onError }) {
  const report = onError ?? ((text) => console.error(`pelimora: ${text}`));
  const input = createInputQueue();
  const writer = new InputWriter(input);
  const worker = new Worker(workerUrl, { type: 'module' });
  worker.onmessage = ({ data }) => {
    if ('line' in data) {
      onLine(data.line);
    } else if ('exit' in data) {
      writer.discard();
      onExit(data.exit);
    } else if ('error' in data) {
      if (data.ended) writer.discard();
      report(data.error);
    }
  };
  worker.onerror = (e) => {
    writer.discard();
    report(e.message || 'the engine\'s worker failed');
  };
  // The worker fetches from its own address: the URL is made whole here.
  const base = typeof document === 'object' ? document.baseURI : globalThis.location?.href;
  worker.postMessage({ wasmUrl: new URL(wasmUrl, base).href, input });
  return {
    send(line) { writer.write(`${line}\n`); },
    terminate() {
      writer.discard();
      worker.terminate();
    },
  };
}
