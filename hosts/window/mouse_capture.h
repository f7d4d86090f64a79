#pragma once
// Whether the desktop's mouse is the PC's: captured while the window has focus,
// released when it loses focus or on Ctrl+F10, captured again by a click in the
// window (a click the game never sees; nor does the click that brought the window
// back into focus). Tracks the buttons as SDL reports them. Pure state; the host
// carries out the captures and releases it asks for.

#include <cstdint>

namespace host {

class MouseCapture {
 public:
  enum class Change { kNone, kCapture, kRelease };

  // A press this soon after the window gained focus is the click that focused it.
  static constexpr uint32_t kFocusClickMs = 100;

  // Times are SDL event timestamps, in milliseconds.
  Change focus_gained(uint32_t time_ms);
  Change focus_lost();
  Change release_requested();
  // `sdl_button` is SDL_BUTTON_LEFT, _MIDDLE, _RIGHT, ...
  Change button_down(uint8_t sdl_button, uint32_t time_ms);
  void button_up(uint8_t sdl_button);

  bool captured() const { return captured_; }
  // The driver's button bits (0 left, 1 right, 2 middle); none while released.
  uint16_t buttons() const { return captured_ ? buttons_ : 0; }

 private:
  Change release();

  bool captured_ = false;
  uint16_t buttons_ = 0;
  uint16_t swallowed_ = 0;  // buttons whose press captured the mouse, until released
  bool focus_click_possible_ = false;
  uint32_t focus_gained_ms_ = 0;
};

}  // namespace host
