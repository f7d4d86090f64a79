// What the browser keeps for the page: a replay file waiting for the load that plays
// it, and the page's own files for play without a network.
(function () {
  'use strict';
  var page = window.brombelPage;
  if (!page) return;  // no WebAssembly: nothing to play
  var $ = document.getElementById.bind(document);

  // Watch a file: the module plays one game a load, so the file waits for the next
  // load in the browser's IndexedDB (which holds the longest demo, where an address
  // or sessionStorage would not), and that load takes it out.
  function inWatchedStore(act) {
    return new Promise(function (done, fail) {
      var open = indexedDB.open('brombel');
      open.onupgradeneeded = function () { open.result.createObjectStore('f'); };
      open.onerror = fail;
      open.onsuccess = function () {
        var work = open.result.transaction('f', 'readwrite');
        var asked = act(work.objectStore('f'));
        work.oncomplete = function () { done(asked.result); };
        work.onabort = fail;
      };
    });
  }
  page.watchFile = function (file) {
    if (!file) return;
    if (file.size > page.kMaxDemoBytes) return page.note(file.name + ' is longer than any demo.');
    inWatchedStore(function (store) { return store.put(file, 1); }).then(function () {
      history.replaceState(null, '', '#watch');
      location.reload();
    }, function () { page.note('The browser would not keep ' + file.name + ' to play it.'); });
  };
  // The file is taken out: a reload of this address finds none, and plays a fresh game.
  page.takeWatchedFile = function () {
    return inWatchedStore(function (store) {
      var file = store.get(1);
      store.delete(1);
      return file;
    });
  };
  $('watch').hidden = false;
  $('watch').addEventListener('click', function () { $('file').click(); });
  document.addEventListener('dragover', function (event) { event.preventDefault(); });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    page.watchFile(event.dataTransfer.files[0]);
  });

  // A reload without a network still plays: the service worker keeps the page's files.
  // A new build, once its worker has kept the whole of it, is the next game's (Play
  // again loads it) or the next visit's; it may take over before this page registers,
  // so the page listens from the start. Each game's end asks the server for one.
  var workers = navigator.serviceWorker;
  page.lookForUpdate = function () {};
  if (workers) {
    var hadWorker = window.brombelHadWorker;  // when the page's first bytes came
    var takenOver = function () {
      if (hadWorker) page.note(page.messages.update);
      page.updateReady = hadWorker;
      hadWorker = true;
    };
    workers.addEventListener('controllerchange', takenOver);
    if (window.brombelTakenOver) takenOver();  // before this part ran
    page.lookForUpdate = function () {
      workers.getRegistration().then(function (kept) { return kept && kept.update(); })
          .catch(function () {});
    };
  }
  // Registered once the first picture is up: installing it fetches every file of the
  // page again, which would only stand in the first picture's way.
  var offlineCopy = false;
  page.keepOfflineCopy = function () {
    if (offlineCopy || !('serviceWorker' in navigator)) return;
    offlineCopy = true;
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      console.warn('brombel: no offline copy: ' + error.message);
    });
  };
})();
