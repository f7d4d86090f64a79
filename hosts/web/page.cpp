#include "hosts/web/page.h"

#include <emscripten.h>

#include "platform/machine.h"

namespace host::page {

namespace {

EM_JS(void, set_page_state, (const char* state), {
  var name = UTF8ToString(state);
  document.body.setAttribute('data-state', name);
  if (Module['onBrombelState']) Module['onBrombelState'](name);
});

EM_JS(void, set_page_hints, (const char* mouse, const char* touch, const char* gamepad), {
  Module['brombelHints'] = {
    mouse : UTF8ToString(mouse),
    touch : UTF8ToString(touch),
    gamepad : UTF8ToString(gamepad)
  };
});

EM_JS(void, set_page_warning, (const char* text),
      { document.getElementById('warning').textContent = UTF8ToString(text); });

EM_JS(void, set_page_mode, (int graphics),
      { document.body.setAttribute('data-mode', graphics ? 'graphics' : 'text'); });

EM_JS(int, can_lock_pointer, (),
      { return 'requestPointerLock' in document.getElementById('screen'); });

EM_JS(void, exit_pointer_lock, (), {
  if (document.pointerLockElement) document.exitPointerLock();
});

// One promise at a time: the module waits on one thing only.
EM_ASYNC_JS(void, wait_for_page_wake, (),
            { await new Promise(function(wake) { Module['brombelWake'] = wake; }); });

EM_JS(void, wake_page_waiter, (), {
  var wake = Module['brombelWake'];
  Module['brombelWake'] = null;
  if (wake) wake();
});

// The page's "Play again" button calls Module.brombelPlayAgain, "Save GIF"
// Module.brombelSaveGif.
EM_ASYNC_JS(int, wait_for_page_choice, (), {
  var choice = await new Promise(function(choose) {
    Module['brombelPlayAgain'] = function() { choose(0); };
    Module['brombelSaveGif'] = function() { choose(1); };
  });
  Module['brombelPlayAgain'] = Module['brombelSaveGif'] = null;
  return choice;
});

// The progress bar shows how far the GIF has come; then a message to itself comes back
// as soon as the browser has done what was waiting, without the few milliseconds a
// chain of timers is held back.
EM_ASYNC_JS(void, take_page_turn, (double done), {
  var bar = document.getElementById('gif-progress');
  bar.hidden = false;
  bar.value = done;
  await new Promise(function(go) {
    var channel = new MessageChannel();
    channel.port1.onmessage = go;
    channel.port2.postMessage(0);
  });
});

// Copied out of the module's memory at once: a view of it would not outlive the
// memory growing.
EM_JS(void, keep_gif_bytes, (const char* bytes, size_t size), {
  (Module['brombelGif'] = Module['brombelGif'] || []).push(HEAPU8.slice(bytes, bytes + size));
});

// Named as Save replay names the run's recording: for the game's switch-on time, in UTC;
// the line under the picture says so, in place of whatever it said before.
EM_JS(void, download_gif, (double switch_on_time_s), {
  var t = new Date(switch_on_time_s * 1e3).toISOString();
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob(Module['brombelGif']));
  Module['brombelGif'] = null;
  link.download = 'brombel-' + t.slice(0, 4) + t.slice(5, 7) + t.slice(8, 10) + '-' +
                  t.slice(11, 13) + t.slice(14, 16) + t.slice(17, 19) + '.gif';
  link.click();
  setTimeout(URL.revokeObjectURL, 6e4, link.href);
  document.getElementById('gif-progress').hidden = true;
  document.getElementById('warning').textContent = 'The GIF is saved as ' + link.download + '.';
});

EM_ASYNC_JS(void, never_resume, (), { await new Promise(function(){}); });

}  // namespace

void set_state(const char* state) { set_page_state(state); }

void show_hints(const std::string& mouse, const std::string& touch, const std::string& gamepad) {
  set_page_hints(mouse.c_str(), touch.c_str(), gamepad.c_str());
}

void show_warning(const char* text) { set_page_warning(text); }

void show_video_mode(uint8_t mode) { set_page_mode(mode == pc::kModeGraphics ? 1 : 0); }

bool has_pointer_lock() { return can_lock_pointer() != 0; }

void release_pointer() { exit_pointer_lock(); }

void wait_for_wake() { wait_for_page_wake(); }

void wake() { wake_page_waiter(); }

AfterGame wait_after_game() {
  return wait_for_page_choice() == 1 ? AfterGame::kSaveGif : AfterGame::kPlayAgain;
}

void take_gif_turn(double done) { take_page_turn(done); }

void take_gif_bytes(const char* bytes, size_t size) { keep_gif_bytes(bytes, size); }

void hand_over_gif(int64_t switch_on_time_s) {
  download_gif(static_cast<double>(switch_on_time_s));
}

void wait_forever() {
  for (;;) never_resume();
}

}  // namespace host::page
