/*
 * Turns SDL's button numbers into the driver's button bits and passes presses and releases to the
 * shared capture policy, which holds all the state.
 */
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

// An extra button still reaches the policy, with no bit set.
MouseCapture::Change MouseCapture::button_down(uint8_t sdl_button, uint32_t time_ms) {
  return policy_.button_down(driver_bit(sdl_button), time_ms);
}

void MouseCapture::button_up(uint8_t sdl_button) { policy_.button_up(driver_bit(sdl_button)); }

}  // namespace host
