// Keeps one build of the page whole, so that a reload without a network still plays,
// and so that a page never runs with the files of two builds. The build's name and
// every file's SHA-256 are written in when the site is put together
// (web/stamp_site.cjs): a set is kept only when every file is the very one listed,
// which no captive portal's "200 text/html" and no half-finished deploy can be. Each
// build keeps its set in a cache of its own.
'use strict';
var kBuild = '@BROMBEL_BUILD@';
var kDigests = "@BROMBEL_FILES@";  // file name: base64 SHA-256 of its bytes
var kCache = 'brombel-' + kBuild;
var kCachePrefix = 'brombel';  // this build's and every earlier one's, 'brombel' alone too
var kScope = self.registration.scope;
var kScopePath = new URL(kScope).pathname;
// What kind each file must arrive as; anything else is somebody else's answer.
var kTypes = {
  html: /^text\/html\b/,
  js: /^(text|application)\/(x-)?javascript\b/,
  wasm: /^application\/wasm\b/,
  webmanifest: /^application\/(manifest\+)?json\b/,
  png: /^image\/png\b/
};

// The kept file that a request names, or null: the page under any address of the
// scope (./, index.html, ?demo=...), a module file or a part of the page's script under
// any ?v=.
function keptName(address) {
  var url = new URL(address);
  if (url.origin !== self.location.origin || url.pathname.indexOf(kScopePath) !== 0) {
    return null;
  }
  var name = url.pathname.slice(kScopePath.length) || 'index.html';
  return Object.prototype.hasOwnProperty.call(kDigests, name) ? name : null;
}

function keyOf(name) { return kScope + (name === 'index.html' ? '' : name); }

function base64(buffer) {
  var bytes = new Uint8Array(buffer);
  var text = '';
  for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
  return btoa(text);
}

// Resolves to the response when it is this build's `name`, else to null.
function ofThisBuild(name, response) {
  var type = response.headers.get('content-type') || '';
  var extension = name.slice(name.lastIndexOf('.') + 1);
  if (!response.ok || !kTypes[extension].test(type)) return Promise.resolve(null);
  return response.clone().arrayBuffer().then(function (bytes) {
    return crypto.subtle.digest('SHA-256', bytes);
  }).then(function (digest) {
    return base64(digest) === kDigests[name] ? response : null;
  });
}

// Straight from the server: a cache on the way (the browser's own among them, which
// guesses at freshness from Last-Modified) could hold an older build.
function fromServer(name) {
  return fetch(new Request(keyOf(name), { cache: 'no-cache', credentials: 'same-origin' }));
}

// When the set went in: of the builds kept before, the newest is the one whose pages
// may still be open, and it stays until the next build takes over.
var kFilledKey = kScope + 'brombel-kept-since';

self.addEventListener('install', function (event) {
  var names = Object.keys(kDigests);
  event.waitUntil(Promise.all(names.map(function (name) {
    return fromServer(name).then(function (response) {
      return ofThisBuild(name, response);
    }).then(function (response) {
      if (!response) throw new Error(name + ' on the server is not of build ' + kBuild);
      return response;
    });
  })).then(function (responses) {
    // Only a whole set goes in; a cache left from an earlier try starts over.
    return caches.delete(kCache).then(function () {
      return caches.open(kCache);
    }).then(function (cache) {
      return Promise.all(responses.map(function (response, i) {
        return cache.put(keyOf(names[i]), response);
      })).then(function () {
        return cache.put(kFilledKey, new Response(String(Date.now())));
      });
    });
  }).then(function () {
    return self.skipWaiting();
  }).catch(function (error) {
    return caches.delete(kCache).then(function () { throw error; });
  }));
});

function filledAt(name) {
  return caches.open(name).then(function (cache) {
    return cache.match(kFilledKey);
  }).then(function (response) {
    return response ? response.text().then(Number) : 0;
  });
}

// A page already open when this build took over goes on asking for its own build's
// files (?v=): the build before this one is kept for it, the older ones go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    var others = keys.filter(function (key) {
      return key.indexOf(kCachePrefix) === 0 && key !== kCache;
    });
    return Promise.all(others.map(filledAt)).then(function (times) {
      var newest = -1;  // none: a cache from before builds were named has no time
      times.forEach(function (time, i) {
        if (time > 0 && (newest < 0 || time > times[newest])) newest = i;
      });
      return Promise.all(others.filter(function (key, i) {
        return i !== newest;
      }).map(function (key) { return caches.delete(key); }));
    });
  }).then(function () {
    return self.clients.claim();
  }));
});

function kept(name, build) {
  return caches.match(keyOf(name), { cacheName: 'brombel-' + build });
}

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var name = request.method === 'GET' ? keptName(request.url) : null;
  if (name === null) return;  // a demo, or anything else: the network's
  if (name !== 'index.html') {
    // A page asks for its own build's files; the page this worker served is of this
    // build, and one open from before is of the build kept beside it.
    var build = new URL(request.url).searchParams.get('v') || kBuild;
    event.respondWith(kept(name, build).then(function (response) {
      return response || fetch(request);
    }));
    return;
  }
  // The page is asked of the server on every visit, so that a new build is seen at
  // once: when it is this build's, it is served; when it is another's, that build's
  // worker is on its way, and until it has its whole set this build plays on.
  event.respondWith(fromServer(name).then(function (response) {
    return ofThisBuild(name, response).then(function (ours) {
      if (ours) return ours;
      if (response.ok) self.registration.update().catch(function () {});
      return kept(name, kBuild).then(function (copy) { return copy || response; });
    });
  }, function (error) {
    return kept(name, kBuild).then(function (copy) { return copy || Promise.reject(error); });
  }));
});
