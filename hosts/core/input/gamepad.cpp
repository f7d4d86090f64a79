#include "hosts/core/input/gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/mouse_driver.h"

namespace host {

namespace {

constexpr double kUsPerSecond = 1'000'000.0;
constexpr uint8_t kJitterKey = 'd';  // the game toggles its stars on d or D

// The stick's deflection past the dead zone, rescaled to 0..1 so that the ship starts
// from rest at the zone's edge instead of jumping to a fifth of its speed.
double live_deflection(float axis) {
  double value = std::clamp(static_cast<double>(axis), -1.0, 1.0);
  if (!(std::abs(value) > GamepadMapping::kDeadZone)) return 0.0;  // NaN rests too
  return std::copysign(
      (std::abs(value) - GamepadMapping::kDeadZone) / (1.0 - GamepadMapping::kDeadZone), value);
}

int32_t axis_counts(CountCarry& carry, float axis, double seconds) {
  double deflection = live_deflection(axis);
  if (deflection == 0.0) {
    carry.clear();  // a stick let go leaves nothing behind to creep out later
    return 0;
  }
  return carry.take(deflection * GamepadMapping::kFullDeflectionCountsPerSecond * seconds);
}

void add_stroke(PadInput& input, uint8_t character) {
  input.stroke_buffer[static_cast<size_t>(input.stroke_count++)] = pc::KeyStroke{character, 0};
}

}  // namespace

PadInput GamepadMapping::read(const PadState& pad, uint64_t now_us) {
  uint64_t step_us = 0;
  if (seen_ && now_us > last_us_) step_us = std::min(now_us - last_us_, kMaxStepUs);
  seen_ = true;
  last_us_ = now_us;
  double seconds = static_cast<double>(step_us) / kUsPerSecond;

  PadInput input;
  input.dx = axis_counts(carry_x_, pad.left_x, seconds);
  input.dy = axis_counts(carry_y_, pad.left_y, seconds);
  if (pad.a) input.buttons = pc::kLeftButton;
  if (pad.x && !last_x_) add_stroke(input, kJitterKey);
  if (pad.start && !last_start_) add_stroke(input, pc::key::kEscape);
  last_x_ = pad.x;
  last_start_ = pad.start;
  return input;
}

void GamepadMapping::reset() { *this = GamepadMapping{}; }

}  // namespace host
