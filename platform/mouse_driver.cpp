/*
 * Turns device counts into mickeys, which feed two separate tallies: motion counters that a read
 * clears, and a pointer position that it leaves alone.
 */
#include "platform/mouse_driver.h"

#include <algorithm>
#include <cstdlib>

namespace pc {

namespace {
constexpr int32_t kCounterMin = INT16_MIN;  // the driver keeps 16-bit counters
constexpr int32_t kCounterMax = INT16_MAX;
}  // namespace

int32_t MouseDriver::scale(int32_t raw, int32_t* remainder) const {
  // At 50 percent, a raw 3 gives 150: 1 mickey, remainder 50. The next 3 gives 200: 2 mickeys,
  // remainder 0.
  int64_t hundredths = static_cast<int64_t>(raw) * sensitivity_percent_ + *remainder;
  int64_t whole = hundredths / 100;  // toward zero, so the remainder keeps its sign
  *remainder = static_cast<int32_t>(hundredths - whole * 100);
  return static_cast<int32_t>(std::clamp<int64_t>(whole, kCounterMin, kCounterMax));
}

void MouseDriver::add_motion(int32_t dx, int32_t dy) {
  int32_t mx = scale(dx, &remainder_x_);
  int32_t my = scale(dy, &remainder_y_);
  // Both terms fit 16 bits, so the sum cannot overflow and read_motion's cast loses nothing.
  mickeys_x_ = std::clamp(mickeys_x_ + mx, kCounterMin, kCounterMax);
  mickeys_y_ = std::clamp(mickeys_y_ + my, kCounterMin, kCounterMax);
  x_ = std::clamp(x_ + mx, 0, kMaxX);
  y_ = std::clamp(y_ + my, 0, kMaxY);
}

// These counts bypass scale() and leave its remainders as they were.
void MouseDriver::set_motion(int16_t dx, int16_t dy) {
  mickeys_x_ = dx;
  mickeys_y_ = dy;
  x_ = std::clamp(x_ + dx, 0, kMaxX);
  y_ = std::clamp(y_ + dy, 0, kMaxY);
}

void MouseDriver::read_motion(int16_t* dx, int16_t* dy) {
  *dx = static_cast<int16_t>(mickeys_x_);
  *dy = static_cast<int16_t>(mickeys_y_);
  mickeys_x_ = 0;
  mickeys_y_ = 0;
}

}  // namespace pc
