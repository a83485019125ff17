// SPDX-License-Identifier: GPL-3.0-or-later
// The page's service worker: it keeps a copy of the page's files, so that
// the page also opens without a network once it has been opened with one.
// The network comes first, so a new version of the page is seen at once;
// the copy serves when the network fails.
const CACHE = 'pelimora-page';
const FILES = ['./', 'index.html', 'app.js', 'app.css', 'worker.js', 'pelimora.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true })
    .then((cached) => cached || Response.error())));
});
