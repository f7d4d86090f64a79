#pragma once
// The desktop's mouse in SDL's terms, over the capture rules every host shares
// (hosts/core/input/capture_policy.h): captured with the window's focus, released
// when it goes or on Ctrl+F10, captured again by a click that the game never sees.
// SDL's relative mode takes hold at once, so a capture asked for is a capture made.

#include <cstdint>

#include "hosts/core/input/capture_policy.h"

namespace host {

class MouseCapture {
 public:
  using Change = CapturePolicy::Change;

  // Times are SDL event timestamps, in milliseconds.
  Change focus_gained(uint32_t time_ms) { return policy_.focus_gained(time_ms); }
  Change focus_lost() { return policy_.focus_lost(); }
  Change release_requested() { return policy_.release_requested(); }
  // `sdl_button` is SDL_BUTTON_LEFT, _MIDDLE, _RIGHT, ...
  Change button_down(uint8_t sdl_button, uint32_t time_ms);
  void button_up(uint8_t sdl_button);

  bool captured() const { return policy_.captured(); }
  // The driver's button bits (0 left, 1 right, 2 middle); none while released.
  uint16_t buttons() const { return policy_.buttons(); }

 private:
  CapturePolicy policy_{CapturePolicy::Grant::kImmediate};
};

}  // namespace host
