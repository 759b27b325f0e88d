// SPDX-License-Identifier: GPL-2.0-or-later
// The page's service worker: it keeps a copy of each of the page's files as it fetches them, so
// that a page opened once starts again without a network. The network comes first, so that a
// new version is taken as soon as it is there; its copy is kept in its place.
const kCache = 'morvex-page';
const kFiles = ['./', 'index.html', 'morvex.js', 'morvex.wasm', 'manifest.webmanifest',
                'icons/morvex-32.png', 'icons/morvex-256.png'];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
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
            caches.open(kCache).then((cache) => cache.put(request, copy));
        }
        return response;
    }).catch(() => caches.match(request, {ignoreSearch: true}).then((kept) => kept || Response.error())));
});
