#include "hosts/web/pointer_capture.h"

#include "platform/mouse_driver.h"

namespace host {

namespace {

uint16_t driver_bit(int dom_button) {
  switch (dom_button) {
    case 0:
      return pc::kLeftButton;
    case 1:
      return pc::kMiddleButton;
    case 2:
      return pc::kRightButton;
    default:
      return 0;  // the driver knows three buttons
  }
}

}  // namespace

bool PointerCapture::button_down(int dom_button) {
  uint16_t bit = driver_bit(dom_button);
  if (locked_) {
    buttons_ |= bit;
    return false;
  }
  swallowed_ |= bit;
  return true;
}

void PointerCapture::button_up(int dom_button) {
  uint16_t bit = driver_bit(dom_button);
  if ((swallowed_ & bit) != 0) {
    swallowed_ &= static_cast<uint16_t>(~bit);
    return;
  }
  buttons_ &= static_cast<uint16_t>(~bit);
}

void PointerCapture::lock_changed(bool locked) {
  if (!locked) {
    // Buttons released while the page has no hold of the mouse are never seen going up.
    buttons_ = 0;
    swallowed_ = 0;
  }
  locked_ = locked;
}

}  // namespace host
