#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Serves the built page on localhost, cross-origin isolated, so that the
// engine gets its SharedArrayBuffer:
//
//     node web/serve.mjs [--root dist/web] [--port 8080] [--host 127.0.0.1] [--no-isolation]
//
// Every answer carries Cross-Origin-Opener-Policy: same-origin and
// Cross-Origin-Embedder-Policy: require-corp, unless --no-isolation (which
// the tests use to see the page say what it lacks). --port 0 takes any free
// port. The address goes to standard output as "Serving ... at URL".
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

export const ISOLATION_HEADERS = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

// Resolves to { server, url } once it listens.
export function serve({ root, port = 8080, host = '127.0.0.1', isolation = true }) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const headers = { 'Cache-Control': 'no-cache', 'X-Content-Type-Options': 'nosniff' };
    if (isolation) Object.assign(headers, ISOLATION_HEADERS);
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { ...headers, Allow: 'GET, HEAD' }).end();
      return;
    }
    let file;
    try {
      const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      file = path.join(base, path.normalize(name));
    } catch {
      res.writeHead(400, headers).end();
      return;
    }
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403, headers).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) {
        file = path.join(file, 'index.html');
        st = fs.existsSync(file) ? fs.statSync(file) : null;
      }
      if (err || !st || !st.isFile()) {
        res.writeHead(404, { ...headers, 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      headers['Content-Type'] = TYPES[path.extname(file)] || 'application/octet-stream';
      headers['Content-Length'] = st.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const a = server.address();
      const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
      resolve({ server, url: `http://${shown}:${a.port}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const value = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : fallback;
  };
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = value('--root', path.join(here, '..', 'dist', 'web'));
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`${root}/index.html is missing: run make web first`);
    process.exit(1);
  }
  const isolation = !args.includes('--no-isolation');
  const { url } = await serve({
    root,
    port: Number(value('--port', '8080')),
    host: value('--host', '127.0.0.1'),
    isolation,
  });
  console.log(`Serving ${path.relative(process.cwd(), root) || root} at ${url}${isolation ? '' : ' (without the cross-origin isolation headers)'}`);
  console.log('Press Ctrl-C to stop.');
}
