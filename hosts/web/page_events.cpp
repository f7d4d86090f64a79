// The page's events, as its script (web/page_input.js, page_gamepad.js) hands them in:
// each goes to the web host of the game being played, and is dropped between games. A
// result of 1 tells the script that the game took the event (it calls preventDefault),
// or, from brombel_mouse_down, that it should ask for the pointer lock.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "hosts/web/web_host.h"

namespace {

// KeyboardEvent.key, then .code, each ended by a 0 byte: the script writes them here
// before it calls brombel_key_down. Longer names than these are no key the PC has.
std::array<char, 64> g_key_text;

// Bits of brombel_key_down's `flags`.
constexpr int kCtrl = 1;
constexpr int kAlt = 2;
constexpr int kMeta = 4;
constexpr int kOnScreen = 8;  // the page's own D or Esc button
constexpr int kOnPage = 16;   // none of the page's buttons has the focus

// Bits of brombel_gamepad's `buttons`: the standard layout's A, X and Start.
constexpr int kPadA = 1;
constexpr int kPadX = 2;
constexpr int kPadStart = 4;

std::string_view text_at(size_t* at) {
  std::string_view rest(g_key_text.data() + *at, g_key_text.size() - *at);
  std::string_view text = rest.substr(0, rest.find('\0'));
  *at += text.size() + 1;
  return *at <= g_key_text.size() ? text : std::string_view();
}

// The key the script wrote into g_key_text, with the modifiers of `flags`.
host::BrowserKey key_in_text(int flags) {
  g_key_text.back() = '\0';
  size_t at = 0;
  host::BrowserKey key;
  key.key = text_at(&at);
  key.code = text_at(&at);
  key.ctrl = (flags & kCtrl) != 0;
  key.alt = (flags & kAlt) != 0;
  key.meta = (flags & kMeta) != 0;
  return key;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* brombel_key_text() { return g_key_text.data(); }

EMSCRIPTEN_KEEPALIVE int brombel_key_down(int flags) {
  host::WebHost* web_host = host::WebHost::current();
  if (web_host == nullptr) return 0;
  return web_host->key_down(key_in_text(flags), (flags & kOnScreen) != 0, (flags & kOnPage) != 0)
             ? 1
             : 0;
}

// As brombel_key_down, for a key going up.
EMSCRIPTEN_KEEPALIVE int brombel_key_up(int flags) {
  host::WebHost* web_host = host::WebHost::current();
  return web_host != nullptr && web_host->key_up(key_in_text(flags)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void brombel_keys_lost() {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->keys_lost();
}

EMSCRIPTEN_KEEPALIVE int brombel_mouse_down(int dom_button) {
  host::WebHost* web_host = host::WebHost::current();
  return web_host != nullptr && web_host->mouse_down(dom_button) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void brombel_mouse_up(int dom_button) {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->mouse_up(dom_button);
}

EMSCRIPTEN_KEEPALIVE void brombel_mouse_move(int dx, int dy, int over_canvas) {
  if (host::WebHost* web_host = host::WebHost::current()) {
    web_host->mouse_moved(dx, dy, over_canvas != 0);
  }
}

EMSCRIPTEN_KEEPALIVE void brombel_mouse_over(int over_canvas) {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->mouse_over(over_canvas != 0);
}

EMSCRIPTEN_KEEPALIVE void brombel_lock_changed(int locked) {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->lock_changed(locked != 0);
}

EMSCRIPTEN_KEEPALIVE void brombel_lock_refused() {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->lock_refused();
}

// `phase`: 0 touchstart, 1 touchmove, 2 touchend, 3 touchcancel; the position in CSS
// pixels from the canvas's top left corner.
EMSCRIPTEN_KEEPALIVE void brombel_touch(int phase, int id, double x_px, double y_px) {
  host::WebHost* web_host = host::WebHost::current();
  if (web_host == nullptr || phase < 0 || phase > 3) return;
  web_host->touch(static_cast<host::WebHost::TouchPhase>(phase), host::TouchPoint{id, x_px, y_px});
}

EMSCRIPTEN_KEEPALIVE void brombel_touch_area(double width_px, double height_px) {
  if (host::WebHost* web_host = host::WebHost::current()) {
    web_host->touch_area(width_px, height_px);
  }
}

EMSCRIPTEN_KEEPALIVE void brombel_gamepad(double left_x, double left_y, int buttons) {
  if (host::WebHost* web_host = host::WebHost::current()) {
    web_host->gamepad(host::PadState{static_cast<float>(left_x), static_cast<float>(left_y),
                                     (buttons & kPadA) != 0, (buttons & kPadX) != 0,
                                     (buttons & kPadStart) != 0});
  }
}

EMSCRIPTEN_KEEPALIVE void brombel_gamepad_gone() {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->gamepad_gone();
}

// A replay's controls: `speed` 0 pauses it, 1 plays it as recorded, 2 or 4 faster, and
// Infinity plays it to its end at once.
EMSCRIPTEN_KEEPALIVE void brombel_replay_speed(double speed) {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->set_replay_speed(speed);
}

EMSCRIPTEN_KEEPALIVE void brombel_animation_frame() {
  if (host::WebHost* web_host = host::WebHost::current()) web_host->animation_frame();
}

}  // extern "C"
