#include "hosts/window/mouse_capture.h"

#include <SDL.h>

#include "platform/mouse_driver.h"

namespace host {

namespace {

uint16_t driver_bit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return pc::kLeftButton;
    case SDL_BUTTON_RIGHT:
      return pc::kRightButton;
    case SDL_BUTTON_MIDDLE:
      return pc::kMiddleButton;
    default:
      return 0;  // the driver knows three buttons
  }
}

}  // namespace

MouseCapture::Change MouseCapture::focus_gained(uint32_t time_ms) {
  focus_click_possible_ = true;
  focus_gained_ms_ = time_ms;
  if (captured_) return Change::kNone;
  captured_ = true;
  return Change::kCapture;
}

MouseCapture::Change MouseCapture::focus_lost() { return release(); }

MouseCapture::Change MouseCapture::release_requested() { return release(); }

MouseCapture::Change MouseCapture::release() {
  // Buttons released elsewhere would never be seen going up.
  buttons_ = 0;
  swallowed_ = 0;
  if (!captured_) return Change::kNone;
  captured_ = false;
  return Change::kRelease;
}

MouseCapture::Change MouseCapture::button_down(uint8_t sdl_button, uint32_t time_ms) {
  uint16_t bit = driver_bit(sdl_button);
  bool focus_click = focus_click_possible_ && time_ms - focus_gained_ms_ <= kFocusClickMs;
  focus_click_possible_ = false;
  if (captured_ && !focus_click) {
    buttons_ |= bit;
    return Change::kNone;
  }
  swallowed_ |= bit;
  if (captured_) return Change::kNone;
  captured_ = true;
  return Change::kCapture;
}

void MouseCapture::button_up(uint8_t sdl_button) {
  uint16_t bit = driver_bit(sdl_button);
  if ((swallowed_ & bit) != 0) {
    swallowed_ &= static_cast<uint16_t>(~bit);
    return;
  }
  buttons_ &= static_cast<uint16_t>(~bit);
}

}  // namespace host
