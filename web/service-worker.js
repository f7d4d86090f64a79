// Keeps the page's own few files, so that a reload without a network still plays.
// The network answers first, so a new build is seen at once; the copies kept here
// answer only when it cannot. Anything else the page asks for (a demo) passes by.
'use strict';
var kCache = 'brombel';
var kFiles = ['./', 'brombel.js', 'brombel.wasm', 'brombel.webmanifest', 'icon-192.png',
              'icon-512.png'];
var kScope = self.registration.scope;
var kKept = kFiles.map(function (name) { return new URL(name, kScope).href; });

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) {
    return cache.addAll(kFiles);
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  url.search = url.hash = '';
  // The page under any address (?demo=..., index.html) is the one kept as "./".
  var key = url.href === kScope + 'index.html' ? kScope : url.href;
  if (request.method !== 'GET' || kKept.indexOf(key) < 0) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      event.waitUntil(caches.open(kCache).then(function (cache) { return cache.put(key, copy); }));
    }
    return response;
  }, function (error) {
    return caches.match(key).then(function (kept) { return kept || Promise.reject(error); });
  }));
});
