#include "hosts/web/pointer_capture.h"

#include <array>
#include <cstddef>

#include "platform/mouse_driver.h"

namespace host {

namespace {

// MouseEvent.button numbers the buttons left, middle, right; the driver knows no more.
constexpr std::array<uint16_t, 3> kDriverBits = {pc::kLeftButton, pc::kMiddleButton,
                                                 pc::kRightButton};

uint16_t driver_bit(int dom_button) {
  if (dom_button < 0 || static_cast<std::size_t>(dom_button) >= kDriverBits.size()) return 0;
  return kDriverBits[static_cast<std::size_t>(dom_button)];
}

}  // namespace

bool PointerCapture::button_down(int dom_button) {
  // The page never hears of focus: a click that focuses it finds the mouse released,
  // and is swallowed as the capturing click. So its time does not matter.
  return policy_.button_down(driver_bit(dom_button), 0) == CapturePolicy::Change::kCapture;
}

void PointerCapture::button_up(int dom_button) { policy_.button_up(driver_bit(dom_button)); }

}  // namespace host
