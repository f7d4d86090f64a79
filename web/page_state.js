// The page's state and what it says: the line under the picture, which buttons are
// offered, and the words held back until the first picture is up. The page's other
// parts (page_input.js, page_replays.js, page_storage.js, page_start.js, run in that
// order) reach it through window.brombelPage, which a browser without WebAssembly
// never gets: it is told why it cannot play, and the other parts do nothing.
(function () {
  'use strict';
  var $ = document.getElementById.bind(document);
  var body = document.body;
  var message = $('message');
  var fullscreenButton = $('fullscreen');
  var again = $('again');
  var save = $('save');
  var copy = $('copy');
  var saveGif = $('save-gif');

  var page = {
    // The longest demo there is (kMaxDemoFileBytes, hosts/core/demo/demo_format.h).
    kMaxDemoBytes: 128 << 20,
    // This page's build, as the head's script wrote it down (web/stamp_site.cjs): the
    // module is asked for under it, so that no cache on the way can pair this page
    // with another build's module.
    kBuild: document.documentElement.getAttribute('data-build'),
    state: 'loading',
    live: false,  // the module is running
    watching: false,  // this load plays a replay: a link's or a file's
    gamepad: false,  // a standard gamepad is there
    escapeKept: false,  // in full screen, the browser hands Esc to the page
    messages: {
      loading: 'Loading…',
      update: 'A new version of Brombel is ready: Play again plays it.',
      captured: 'Esc frees the mouse; a second Esc ends the game.',
      'captured-full': 'Esc ends the game.',
      released: 'The mouse is free. Click the picture to play on, or press Esc again ' +
          'to end the game.',
      'lock-refused': 'The browser would not capture the mouse: the mouse steers while ' +
          'it is over the picture. Click the picture to try again.',
      over: 'The game is over.',
      stopped: 'The run has stopped.',
      'break': 'The game was stopped by a break (Ctrl+C or Ctrl+Break). Reload the page ' +
          'to play again.',
      refused: 'The game could not start with this address: ',
      crashed: 'The game stopped with an error: ',
      'load-failed': 'Brombel could not load ',
      'no-wasm': 'Brombel needs a browser with WebAssembly, and this one has none ' +
          '(or has it switched off). Any current browser will do.'
    }
  };
  var detail = '';

  function game(name) { return Module['_brombel_' + name]; }
  function fullscreen() { return document.fullscreenElement != null; }
  function gameEnded() {
    return page.state === 'over' || page.state === 'break' || page.state === 'stopped';
  }

  // The hints are the module's, made from its controls table (hosts/web/page.h).
  function hint() {
    var hints = Module.brombelHints;
    return hints[body.getAttribute('data-input')] + (page.gamepad ? ' ' + hints.gamepad : '');
  }

  function render() {
    var state = page.state;
    var key = state === 'captured' && page.escapeKept ? 'captured-full' : state;
    var text = page.messages.hasOwnProperty(key) ? page.messages[key] : '';
    if (state === 'ready') text = page.watching ? 'Watching a replay.' : hint();
    // A replay's own controls, while it plays (page_replays.js).
    $('replay').hidden = !(page.watching && state === 'ready');
    $('pause').textContent = page.paused ? 'Go on' : 'Pause';
    message.textContent = text + detail;
    fullscreenButton.textContent = fullscreen() ? 'Leave full screen' : 'Full screen';
    // After a replay, the same button starts a game of the player's own.
    again.classList.toggle('shown', state === 'over' ||
        page.watching && (gameEnded() || state === 'refused'));
    // Every run records: from its first picture on, it can be kept or shared, until
    // the module stops being live (it aborted).
    save.hidden = copy.hidden = !(page.live && game('recording_bytes')());
    // A GIF of the last 30 s, made by playing the run's recording again.
    saveGif.hidden = !(state === 'over' && game('recording_bytes')());
  }

  // The words under the picture, held back by the head's script.
  // The bar's two fields come with them: fields in the page at its DOMContentLoaded
  // cost a fresh renderer some 2 ms more there (the browser looks its forms over).
  function showText() {
    var fields = $('fields');
    if (fields) {
      fields.replaceWith(fields.content);
      var picker = $('file');
      picker.addEventListener('change', function () { page.watchFile(picker.files[0]); });
    }
    document.documentElement.removeAttribute('data-text');
  }
  setTimeout(showText, 300);
  // Once the browser has drawn the frame with the first picture: what could wait for it.
  var pictureShown = false;
  function afterPicture() {
    if (pictureShown) return;
    pictureShown = true;
    requestAnimationFrame(function () {
      setTimeout(function () {
        showText();
        page.keepOfflineCopy();
      });
    });
  }

  function show(name, what) {
    if (name === 'ready' || name === 'captured') {
      afterPicture();
    } else if (name !== 'loading') {
      showText();
    }
    page.state = name;
    detail = what || '';
    body.setAttribute('data-state', name);
    if (gameEnded() && document.pointerLockElement) document.exitPointerLock();
    // (Until the input's part has run, nothing has asked for Esc.)
    if (page.keepEscape) page.keepEscape(!gameEnded() && fullscreen());
    render();
    // Enter, Space or a gamepad's A then starts the next game; a new build is looked for,
    // for the next one (page_storage.js).
    if (name === 'over') {
      again.focus();
      page.lookForUpdate();
    }
  }
  show('loading');

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    show('no-wasm');
    return;
  }
  page.game = game;
  page.fullscreen = fullscreen;
  page.gameEnded = gameEnded;
  page.render = render;
  page.show = show;
  page.note = function (text) { $('warning').textContent = text; };
  window.brombelPage = page;
})();
