#include "hosts/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/machine.h"

namespace host::page {

namespace {

EM_JS(void, set_page_state, (const char* state), {
  var name = UTF8ToString(state);
  document.body.setAttribute('data-state', name);
  if (Module['onBrombelState']) Module['onBrombelState'](name);
});

EM_JS(void, set_page_mode, (int graphics),
      { document.body.setAttribute('data-mode', graphics ? 'graphics' : 'text'); });

EM_ASYNC_JS(void, never_resume, (), { await new Promise(function(){}); });

}  // namespace

void set_state(const char* state) { set_page_state(state); }

void show_video_mode(uint8_t mode) { set_page_mode(mode == pc::kModeGraphics ? 1 : 0); }

void release_pointer() { emscripten_exit_pointerlock(); }

void wait_forever() { never_resume(); }

}  // namespace host::page
