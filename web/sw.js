// Keeps the page working offline: every file of the page is fetched from the server when it can
// be and kept; without a server the kept copy is served.
const CACHE = 'bilex-page';
const FILES = ['./', 'index.html', 'page.css', 'bilex.js', 'bilex.wasm', 'bilex-tool.js', 'bilex-tool.wasm', 'jspdf.umd.min.js'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
      fetch(event.request)
          .then((response) => {
            if (response.ok) {
              const copy = response.clone();
              caches.open(CACHE).then((cache) => cache.put(event.request, copy));
            }
            return response;
          })
          .catch(() => caches.match(event.request, {ignoreSearch: true})));
});
