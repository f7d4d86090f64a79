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

// The page's "Play again" button calls Module.brombelPlayAgain.
EM_ASYNC_JS(void, wait_for_page_play_again, (), {
  await new Promise(function(again) { Module['brombelPlayAgain'] = again; });
  Module['brombelPlayAgain'] = null;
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

void wait_for_play_again() { wait_for_page_play_again(); }

void wait_forever() {
  for (;;) never_resume();
}

}  // namespace host::page
