// The player's input: the browser's events, handed to the module as they come
// (hosts/web/page_events.cpp), which says which ones the game took (the browser keeps
// the rest); full screen, and Esc in it. The gamepad is page_gamepad.js's.
(function () {
  'use strict';
  var page = window.brombelPage;
  if (!page) return;  // no WebAssembly: nothing to play
  var $ = document.getElementById.bind(document);
  var body = document.body;
  var canvas = $('screen');
  var game = page.game;

  if (!('requestPointerLock' in canvas)) {
    page.note('This browser cannot capture the mouse (it has no pointer ' +
        'lock): the mouse steers while it is over the picture.');
  }
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // The device the player uses decides what the hint says and whether D and Esc are on
  // screen.
  function noteInput(kind) {
    if (body.getAttribute('data-input') === kind) return;
    body.setAttribute('data-input', kind);
    page.render();
  }
  if (matchMedia('(pointer: coarse)').matches) noteInput('touch');
  document.addEventListener('pointerdown', function (event) {
    noteInput(event.pointerType === 'touch' ? 'touch' : 'mouse');
  }, true);

  // Full screen, with Esc kept for the game while the browser allows it (Keyboard
  // Lock): a long press of Esc still leaves full screen.
  var fullscreenButton = $('fullscreen');
  var keyboard = navigator.keyboard;
  // Esc is the game's while the page is in full screen and the game runs.
  page.keepEscape = function (keep) {
    if (!keyboard) return;
    if (!keep) {
      keyboard.unlock();
      page.escapeKept = false;
    } else if (!page.escapeKept) {
      keyboard.lock(['Escape']).then(function () {
        page.escapeKept = page.fullscreen();
        page.render();
      }, function () {});
    }
  };
  function toggleFullscreen() {
    if (page.fullscreen()) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(function (error) {
        page.note('The browser would not go full screen: ' + error.message);
      });
    }
  }
  if (document.fullscreenEnabled) fullscreenButton.hidden = false;
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', function () {
    page.keepEscape(page.fullscreen() && !page.gameEnded());
    page.render();
  });

  var encoder = new TextEncoder();
  function keyEvent(name, event, onScreen) {
    var at = game('key_text')();
    var text = Module.HEAPU8.subarray(at, at + 63).fill(0);
    // (Some keydowns, an autofill's, come with no key at all.)
    var key = String(event.key || '').slice(0, 24);
    encoder.encodeInto(key + '\0' + String(event.code || '').slice(0, 24), text);
    // A key for the page itself, none of its buttons: the arrows and Space steer then.
    var onPage = event.target === body || event.target === canvas;
    var flags = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0) |
        (onScreen ? 8 : 0) | (onPage ? 16 : 0);
    return game(name)(flags) !== 0;
  }
  document.addEventListener('keyup', function (event) {
    if (page.live && keyEvent('key_up', event, false)) event.preventDefault();
  });
  window.addEventListener('blur', function () { if (page.live) game('keys_lost')(); });
  document.addEventListener('keydown', function (event) {
    // Alt+Enter, as in the window: taken whatever the game is doing.
    if (event.key === 'Enter' && event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      if (!event.repeat && document.fullscreenEnabled) toggleFullscreen();
    } else if (page.live && keyEvent('key_down', event, false)) {
      event.preventDefault();
    }
  });
  // Pressed as soon as a finger is on it, whatever other fingers do (a tap makes no
  // click while another finger steers); from the keyboard, when it is clicked.
  // The Esc button asks once more before it ends the game: a finger finds it by mistake.
  var escAsked = 0;
  function screenKey(button, key) {
    function press() {
      if (!page.live) return;
      if (key === 'Escape') {
        clearTimeout(escAsked);
        escAsked = escAsked ? 0 : setTimeout(function () { escAsked = 0; page.note(''); }, 4e3);
        page.note(escAsked ? 'Tap Esc again to end the game.' : '');
        if (escAsked) return;
      }
      keyEvent('key_down', { key: key }, true);  // an on-screen key: no code, no modifiers
    }
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      press();
    });
    button.addEventListener('click', function (event) {
      if (event.detail === 0) press();  // Enter or Space on the focused button
    });
  }
  screenKey($('key-d'), 'd');
  screenKey($('key-esc'), 'Escape');

  canvas.addEventListener('mousedown', function (event) {
    if (!page.live || !game('mouse_down')(event.button)) return;
    var asked = canvas.requestPointerLock();
    if (asked && asked.catch) asked.catch(function () {});  // pointerlockerror tells
  });
  document.addEventListener('mouseup', function (event) {
    if (page.live) game('mouse_up')(event.button);
  });
  document.addEventListener('mousemove', function (event) {
    if (page.live) game('mouse_move')(event.movementX, event.movementY, event.target === canvas);
  });
  canvas.addEventListener('mouseenter', function () { if (page.live) game('mouse_over')(1); });
  canvas.addEventListener('mouseleave', function () { if (page.live) game('mouse_over')(0); });
  document.addEventListener('pointerlockchange', function () {
    if (page.live) game('lock_changed')(document.pointerLockElement === canvas ? 1 : 0);
  });
  document.addEventListener('pointerlockerror', function () {
    if (page.live) game('lock_refused')();
  });

  // Touches steer and fire; the page neither scrolls nor zooms under them.
  ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type, phase) {
    canvas.addEventListener(type, function (event) {
      event.preventDefault();
      if (!page.live) return;
      var box = canvas.getBoundingClientRect();
      game('touch_area')(box.width, box.height);
      for (var i = 0; i < event.changedTouches.length; ++i) {
        var touch = event.changedTouches[i];
        game('touch')(phase, touch.identifier, touch.clientX - box.left, touch.clientY - box.top);
      }
    }, { passive: false });
  });
})();
