#pragma once
// The page's mouse in the browser's terms, over the capture rules every host shares
// (hosts/core/input/capture_policy.h): a click asks for the pointer lock and is not
// the game's; the mouse is the PC's while the browser keeps the pointer locked to the
// canvas. Pure: the host asks the browser for the lock and reports its answers.

#include <cstdint>

#include "hosts/core/input/capture_policy.h"

namespace host {

class PointerCapture {
 public:
  // `dom_button` is MouseEvent.button: 0 left, 1 middle, 2 right. Returns true when
  // the press should ask for the lock.
  bool button_down(int dom_button);
  void button_up(int dom_button);
  bool captured() const { return policy_.captured(); }
  bool refused() const { return policy_.refused(); }
  // The driver's button bits (0 left, 1 right, 2 middle); none while not captured.
  uint16_t buttons() const { return policy_.buttons(); }

  // The browser granted the lock, or took it away (Esc, another window, a tab switch).
  void lock_changed(bool locked) { policy_.system_capture_changed(locked); }
  // The browser would not lock the pointer (pointerlockerror); a click asks again.
  void lock_refused() { policy_.capture_refused(); }

 private:
  CapturePolicy policy_{CapturePolicy::Grant::kAsked};
};

}  // namespace host
