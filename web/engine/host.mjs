// SPDX-License-Identifier: GPL-3.0-or-later
// The host of pelimora.wasm, alike in a browser's Web Worker and in Node.
//
// Standard input is a queue of bytes in a SharedArrayBuffer: one thread
// writes it (an InputWriter: the page's main thread, or Node's), and the
// engine's thread reads it, waiting with Atomics.wait while it is empty.
// So a search hears "stop" at its next input poll without returning to
// the event loop. Standard output goes to a callback a line at a time,
// as the engine writes it; the clock is performance.now().
//
// The module is a WASI command; this host gives it the few WASI calls it
// imports and one of its own, pelimora.input_pending, the test for a
// pending line. It makes the module's memory, so it decides how far that
// may grow.

// The queue: a header of 32-bit words, then a ring of bytes.
const WRITTEN = 0;   // bytes written so far (modulo 2^32)
const READ = 1;      // bytes read so far
const LINES_IN = 2;  // line feeds written so far
const LINES_OUT = 3; // line feeds read so far
const CLOSED = 4;    // 1 once input has ended
const CHANGES = 5;   // counts every write and the close: what a reader waits on
const HEADER_BYTES = 32;

export const INPUT_QUEUE_BYTES = 1 << 20;

// A SharedArrayBuffer for one engine's standard input.
export function createInputQueue(bytes = INPUT_QUEUE_BYTES) {
  if (bytes & (bytes - 1)) throw new RangeError('the queue size must be a power of two');
  return new SharedArrayBuffer(HEADER_BYTES + bytes);
}

function countLineFeeds(bytes) {
  let n = 0;
  for (let i = 0; i < bytes.length; i++) if (bytes[i] === 10) n++;
  return n;
}

// The writing end: write() takes text or bytes and never blocks; what does
// not fit in the ring waits here and follows as the engine reads.
export class InputWriter {
  constructor(queue) {
    this.header = new Int32Array(queue, 0, HEADER_BYTES / 4);
    this.ring = new Uint8Array(queue, HEADER_BYTES);
    this.backlog = [];
    this.timer = null;
    this.closing = false;
    this.discarded = false;
    this.encoder = new TextEncoder();
    this.onDrained = null;  // called once nothing waits here any more
  }

  // True while bytes wait here for room in the ring.
  get waiting() { return this.backlog.length > 0; }

  write(data) {
    const bytes = typeof data === 'string' ? this.encoder.encode(data) : new Uint8Array(data);
    if (bytes.length === 0 || this.isClosed()) return;
    this.backlog.push(bytes);
    this.flush();
  }

  // End of input, after whatever is still waiting.
  close() {
    this.closing = true;
    this.flush();
  }

  // For an engine that has gone: what waits is dropped, and so is what
  // comes later.
  discard() {
    this.backlog = [];
    clearTimeout(this.timer);
    this.timer = null;
    this.discarded = true;
  }

  isClosed() { return this.discarded || Atomics.load(this.header, CLOSED) === 1; }

  flush() {
    const h = this.header, size = this.ring.length;
    while (this.backlog.length > 0) {
      const written = Atomics.load(h, WRITTEN);
      const free = size - ((written - Atomics.load(h, READ)) | 0);
      if (free === 0) break;
      const chunk = this.backlog[0];
      const n = Math.min(free, chunk.length);
      const at = written & (size - 1);
      const first = Math.min(n, size - at);
      this.ring.set(chunk.subarray(0, first), at);
      this.ring.set(chunk.subarray(first, n), 0);
      // The bytes, then their count, then their line feeds: a reader that
      // sees a line sees all of its bytes.
      Atomics.store(h, WRITTEN, (written + n) | 0);
      Atomics.add(h, LINES_IN, countLineFeeds(chunk.subarray(0, n)));
      if (n === chunk.length) this.backlog.shift();
      else this.backlog[0] = chunk.subarray(n);
      Atomics.add(h, CHANGES, 1);
      Atomics.notify(h, CHANGES);
    }
    if (this.backlog.length > 0) {
      // The ring is full: try again once the engine has read some of it.
      if (this.timer === null)
        this.timer = setTimeout(() => { this.timer = null; this.flush(); }, 1);
      return;
    }
    if (this.closing && !this.isClosed()) {
      Atomics.store(h, CLOSED, 1);
      Atomics.add(h, CHANGES, 1);
      Atomics.notify(h, CHANGES);
    }
    if (this.onDrained) this.onDrained();
  }
}

// The reading end, on the engine's thread.
export class InputReader {
  constructor(queue) {
    this.header = new Int32Array(queue, 0, HEADER_BYTES / 4);
    this.ring = new Uint8Array(queue, HEADER_BYTES);
  }

  // A line is waiting, or input has ended. The reader may have read a
  // line's bytes before the writer has counted its line feed (the writer
  // counts it just after the bytes): it is then ahead, and nothing waits.
  pending() {
    const h = this.header;
    return ((Atomics.load(h, LINES_IN) - Atomics.load(h, LINES_OUT)) | 0) > 0 || Atomics.load(h, CLOSED) === 1;
  }

  // Copies up to into.length bytes, waiting while there are none; 0 at the
  // end of input.
  read(into) {
    const h = this.header, size = this.ring.length;
    for (;;) {
      const changes = Atomics.load(h, CHANGES);
      const closed = Atomics.load(h, CLOSED) === 1;
      const read = Atomics.load(h, READ);
      const available = (Atomics.load(h, WRITTEN) - read) | 0;
      if (available > 0) {
        const n = Math.min(available, into.length);
        const at = read & (size - 1);
        const first = Math.min(n, size - at);
        into.set(this.ring.subarray(at, at + first), 0);
        into.set(this.ring.subarray(0, n - first), first);
        Atomics.add(h, LINES_OUT, countLineFeeds(into.subarray(0, n)));
        Atomics.store(h, READ, (read + n) | 0);
        return n;
      }
      if (closed) return 0;
      Atomics.wait(h, CHANGES, changes);
    }
  }
}

// WASI numbers
const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_SPIPE = 70;
const FILETYPE_CHARACTER_DEVICE = 2;
const CLOCK_REALTIME = 0;

// Raised by proc_exit to leave the module.
class Exit {
  constructor(code) { this.code = code; }
}

// The calls the host gives: WASI's that the module imports, and its own
// test for a pending line. `io` is one run's: its memory, its input and
// output streams, its command line.
function hostCalls(io) {
  const view = () => new DataView(io.memory.buffer);
  const bytes = (ptr, len) => new Uint8Array(io.memory.buffer, ptr, len);
  // The iovecs of a read or write: { ptr, len } of each buffer.
  const buffers = (iovs, count) => {
    const v = view(), list = [];
    for (let i = 0; i < count; i++)
      list.push({ ptr: v.getUint32(iovs + 8 * i, true), len: v.getUint32(iovs + 8 * i + 4, true) });
    return list;
  };
  const wasi = {
    args_sizes_get(countPtr, sizePtr) {
      const v = view();
      v.setUint32(countPtr, io.args.length, true);
      v.setUint32(sizePtr, io.args.reduce((sum, a) => sum + a.length, 0), true);
      return ERRNO_SUCCESS;
    },
    args_get(argvPtr, bufPtr) {
      const v = view();
      io.args.forEach((a, i) => {
        v.setUint32(argvPtr + 4 * i, bufPtr, true);
        bytes(bufPtr, a.length).set(a);
        bufPtr += a.length;
      });
      return ERRNO_SUCCESS;
    },
    // Nanoseconds: the monotonic clock is performance.now().
    clock_time_get(id, precision, timePtr) {
      const ms = id === CLOCK_REALTIME ? Date.now() : performance.now();
      view().setBigUint64(timePtr, BigInt(Math.round(ms * 1e6)), true);
      return ERRNO_SUCCESS;
    },
    // Into the first buffer that has room: waits for bytes, then takes
    // what is there.
    fd_read(fd, iovs, count, nreadPtr) {
      if (fd !== 0) return ERRNO_BADF;
      const first = buffers(iovs, count).find((b) => b.len > 0);
      const n = first ? io.input.read(bytes(first.ptr, first.len)) : 0;
      view().setUint32(nreadPtr, n, true);
      return ERRNO_SUCCESS;
    },
    fd_write(fd, iovs, count, nwrittenPtr) {
      const stream = io.output[fd];
      if (!stream) return ERRNO_BADF;
      let total = 0;
      for (const { ptr, len } of buffers(iovs, count)) {
        stream.write(bytes(ptr, len));
        total += len;
      }
      view().setUint32(nwrittenPtr, total, true);
      return ERRNO_SUCCESS;
    },
    // The three standard streams are character devices.
    fd_fdstat_get(fd, statPtr) {
      if (fd > 2) return ERRNO_BADF;
      bytes(statPtr, 24).fill(0);
      const v = view();
      v.setUint8(statPtr, FILETYPE_CHARACTER_DEVICE);
      v.setBigUint64(statPtr + 8, 0xffffffffn, true);  // rights: all of them
      return ERRNO_SUCCESS;
    },
    fd_seek() { return ERRNO_SPIPE; },
    fd_close(fd) { return fd <= 2 ? ERRNO_SUCCESS : ERRNO_BADF; },
    proc_exit(code) { throw new Exit(code); },
  };
  const own = { input_pending: () => (io.input.pending() ? 1 : 0) };
  return { wasi_snapshot_preview1: wasi, pelimora: own };
}

// The module's imports that this host does not give ("module.name" each),
// besides the memory it makes. Empty for pelimora.wasm and its tools.
export function unservedImports(module) {
  const calls = hostCalls(null);
  return WebAssembly.Module.imports(module)
    .filter(({ module: from, name, kind }) => (kind === 'memory' ? from !== 'env'
      : kind !== 'function' || !Object.hasOwn(calls[from] ?? {}, name)))
    .map(({ module: from, name }) => `${from}.${name}`);
}

// Runs a WASI command module to its end and returns its exit status.
//   wasmBytes: the module's file, as an ArrayBuffer or a typed array
//   input:    the queue from createInputQueue, written by an InputWriter
//   onOutput: called with each line written to standard output, as bytes
//             without the line feed (a last line without one at the end)
//   onError:  the same for standard error (default: dropped)
//   args:     the command line, its first word the program's name
//   maxMemoryBytes: how large the module's memory may grow, at most the
//             4 GB that it asks for (the hash table takes what it can get)
export function runModule({ wasmBytes, input, onOutput, onError = () => {}, args = ['pelimora'],
  maxMemoryBytes = MAX_MEMORY_BYTES }) {
  const module = new WebAssembly.Module(wasmBytes);
  const unserved = unservedImports(module);
  if (unserved.length) throw new Error(`the module imports what this host lacks: ${unserved}`);
  const encoder = new TextEncoder();
  const io = {
    memory: new WebAssembly.Memory(memoryFor(wasmBytes, maxMemoryBytes)),
    input: new InputReader(input),
    output: { 1: new LineSplitter(onOutput), 2: new LineSplitter(onError) },
    args: args.map((a) => encoder.encode(`${a}\0`)),
  };
  const imports = hostCalls(io);
  imports.env = { memory: io.memory };
  const instance = new WebAssembly.Instance(module, imports);
  let code = 0;
  try {
    instance.exports._start();
  } catch (e) {
    if (!(e instanceof Exit)) throw e;
    code = e.code;
  } finally {
    io.output[1].end();
    io.output[2].end();
  }
  return code;
}

const PAGE_BYTES = 65536;
const MAX_MEMORY_BYTES = 65536 * PAGE_BYTES;

// The memory the module imports: as large as it asks for at first, and as
// large as it may grow, within the limit. The sizes are read from the
// import section of its file: WebAssembly's own API does not tell them.
function memoryFor(wasmBytes, maxMemoryBytes) {
  const b = ArrayBuffer.isView(wasmBytes)
    ? new Uint8Array(wasmBytes.buffer, wasmBytes.byteOffset, wasmBytes.byteLength)
    : new Uint8Array(wasmBytes);
  let at = 8;  // past the magic number and the version
  const leb = () => {
    let value = 0, shift = 0, byte;
    do {
      byte = b[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  };
  const skipName = () => { const length = leb(); at += length; };
  while (at < b.length) {
    const id = b[at++], size = leb(), end = at + size;
    if (id === 2) {  // imports
      for (let n = leb(); n > 0; n--) {
        skipName();
        skipName();
        const kind = b[at++];
        if (kind === 2) {  // a memory: flags, then the least and the most pages
          const flags = leb(), initial = leb();
          const wanted = flags & 1 ? leb() : 65536;
          const limit = Math.max(initial, Math.floor(maxMemoryBytes / PAGE_BYTES));
          return { initial, maximum: Math.min(wanted, limit) };
        }
        if (kind === 0) leb();                            // a function: its type
        else if (kind === 1) { at++; if (b[at++] & 1) leb(); leb(); }  // a table
        else if (kind === 3) at += 2;                     // a global
        else break;
      }
    }
    at = end;
  }
  throw new Error('the module imports a memory that its file does not describe');
}

// Cuts a byte stream into lines for a callback.
class LineSplitter {
  constructor(onLine) {
    this.onLine = onLine;
    this.partial = new Uint8Array(0);
  }

  write(chunk) {
    let start = 0;
    for (let i = chunk.indexOf(10); i >= 0; i = chunk.indexOf(10, start)) {
      this.emit(chunk.subarray(start, i));
      start = i + 1;
    }
    if (start < chunk.length) this.partial = concat(this.partial, chunk.subarray(start));
  }

  emit(tail) {
    const line = this.partial.length ? concat(this.partial, tail) : tail.slice();
    this.partial = new Uint8Array(0);
    this.onLine(line);
  }

  end() {
    if (this.partial.length) this.emit(new Uint8Array(0));
  }
}

function concat(a, b) {
  const c = new Uint8Array(a.length + b.length);
  c.set(a);
  c.set(b, a.length);
  return c;
}
