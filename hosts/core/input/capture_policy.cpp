#include "hosts/core/input/capture_policy.h"

namespace host {

CapturePolicy::Change CapturePolicy::focus_gained(uint32_t time_ms) {
  focus_click_possible_ = true;
  focus_gained_ms_ = time_ms;
  return captured_ ? Change::kNone : capture();
}

CapturePolicy::Change CapturePolicy::focus_lost() { return release(); }

CapturePolicy::Change CapturePolicy::release_requested() { return release(); }

CapturePolicy::Change CapturePolicy::capture() {
  refused_ = false;
  if (grant_ == Grant::kImmediate) {
    captured_ = true;
  } else {
    asking_ = true;
  }
  return Change::kCapture;
}

CapturePolicy::Change CapturePolicy::release() {
  // Buttons released elsewhere would never be seen going up.
  buttons_ = 0;
  swallowed_ = 0;
  if (!captured_ && !asking_) return Change::kNone;
  captured_ = false;
  asking_ = false;
  return Change::kRelease;
}

CapturePolicy::Change CapturePolicy::button_down(uint16_t button, uint32_t time_ms) {
  // Unsigned difference: right across a wrap of the host's millisecond clock.
  bool focus_click = focus_click_possible_ && time_ms - focus_gained_ms_ <= kFocusClickMs;
  focus_click_possible_ = false;
  if (captured_ && !focus_click) {
    buttons_ |= button;
    return Change::kNone;
  }
  swallowed_ |= button;
  return captured_ ? Change::kNone : capture();
}

void CapturePolicy::button_up(uint16_t button) {
  if ((swallowed_ & button) != 0) {
    swallowed_ &= static_cast<uint16_t>(~button);
    return;
  }
  buttons_ &= static_cast<uint16_t>(~button);
}

void CapturePolicy::system_capture_changed(bool captured) {
  asking_ = false;
  captured_ = captured;
  if (captured) {
    refused_ = false;
    return;
  }
  // Buttons released while the host has no hold of the mouse are never seen going up.
  buttons_ = 0;
  swallowed_ = 0;
}

void CapturePolicy::capture_refused() {
  asking_ = false;
  refused_ = true;
}

}  // namespace host
