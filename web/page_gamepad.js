// The first standard gamepad, read once a frame, as the browser only tells of its state
// when asked; and the frame itself.
(function () {
  'use strict';
  var page = window.brombelPage;
  if (!page) return;  // no WebAssembly: nothing to play
  var game = page.game;
  var again = document.getElementById('again');

  var padIndex = null;
  var padPlayHeld = false;
  function readGamepad() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var pad = null;
    for (var i = 0; i < pads.length && !pad; ++i) {
      if (pads[i] && pads[i].connected && pads[i].mapping === 'standard') pad = pads[i];
    }
    if (!pad || pad.index !== padIndex) {
      if (padIndex !== null) game('gamepad_gone')();
      padIndex = pad ? pad.index : null;
      if (page.gamepad !== !!pad) { page.gamepad = !!pad; page.render(); }
    }
    if (!pad) return;
    var pressed = function (n) { return pad.buttons[n] && pad.buttons[n].pressed; };
    // After the credits, A or Start plays again: a fresh press, not the Start that
    // ended the game and is still held.
    var play = pressed(0) || pressed(9);
    if (page.state === 'over' && play && !padPlayHeld) again.click();
    padPlayHeld = play;
    game('gamepad')(pad.axes[0] || 0, pad.axes[1] || 0,
        (pressed(0) ? 1 : 0) | (pressed(2) ? 2 : 0) | (pressed(9) ? 4 : 0));
  }

  // Once for each frame the browser draws: the newest picture, and the pad.
  page.animationFrame = function animationFrame() {
    readGamepad();
    game('animation_frame')();
    requestAnimationFrame(animationFrame);
  };
})();
