/*
 * Turns the time keys are held into mouse counts. press, release and take_motion settle an arrow's
 * hold through count_hold, which adds the microseconds since it was last counted to its axis,
 * signed by direction. take_motion then scales those to whole counts, the fraction staying in the
 * axis's carry. Fire takes no part in the timing: it is a plain flag that buttons reads.
 */
#include "hosts/core/input/key_steering.h"

#include <algorithm>

#include "platform/mouse_driver.h"

namespace host {

namespace {

constexpr double kUsPerSecond = 1'000'000.0;

int arrow_index(SteeringKey key) { return static_cast<int>(key); }

}  // namespace

std::optional<SteeringKey> steering_key(const KeyDown& key) {
  if (key.alt) return std::nullopt;
  if (key.named.has_value()) {
    switch (*key.named) {
      case NamedKey::kLeft:
        return SteeringKey::kLeft;
      case NamedKey::kRight:
        return SteeringKey::kRight;
      case NamedKey::kUp:
        return SteeringKey::kUp;
      case NamedKey::kDown:
        return SteeringKey::kDown;
      default:
        return std::nullopt;
    }
  }
  // Ctrl matters only here: an arrow with Ctrl still steers.
  if (key.character == U' ' && !key.ctrl) return SteeringKey::kFire;
  return std::nullopt;
}

void KeySteering::count_hold(int arrow, uint64_t now_us) {
  const auto i = static_cast<size_t>(arrow);
  uint64_t from_us = counted_to_us_[i];
  // The mark moves on for a key that is up too, so a press starts its hold at its own time. It
  // never moves back: an earlier time adds nothing, and no stretch counts twice.
  counted_to_us_[i] = std::max(from_us, now_us);
  if (!held_[i] || now_us <= from_us) return;
  auto held_us = static_cast<double>(std::min(now_us - from_us, kMaxStepUs));
  switch (static_cast<SteeringKey>(arrow)) {
    case SteeringKey::kLeft:
      pending_x_us_ -= held_us;
      break;
    case SteeringKey::kRight:
      pending_x_us_ += held_us;
      break;
    case SteeringKey::kUp:
      pending_y_us_ -= held_us;
      break;
    case SteeringKey::kDown:
      pending_y_us_ += held_us;
      break;
    case SteeringKey::kFire:
      break;
  }
}

void KeySteering::press(SteeringKey key, uint64_t now_us) {
  if (key == SteeringKey::kFire) {
    fire_held_ = true;
    return;
  }
  const int arrow = arrow_index(key);
  if (held_[static_cast<size_t>(arrow)]) return;  // the keyboard's repeat
  count_hold(arrow, now_us);
  held_[static_cast<size_t>(arrow)] = true;
}

void KeySteering::release(SteeringKey key, uint64_t now_us) {
  if (key == SteeringKey::kFire) {
    fire_held_ = false;
    return;
  }
  const int arrow = arrow_index(key);
  // Counted while held_ is still true; were it cleared first, the stretch since the last count
  // would be lost.
  count_hold(arrow, now_us);
  held_[static_cast<size_t>(arrow)] = false;
}

void KeySteering::release_all(uint64_t now_us) {
  for (int arrow = 0; arrow < kArrows; ++arrow) release(static_cast<SteeringKey>(arrow), now_us);
  fire_held_ = false;
}

KeyMotion KeySteering::take_motion(uint64_t now_us) {
  for (int arrow = 0; arrow < kArrows; ++arrow) count_hold(arrow, now_us);
  constexpr double kCountsPerUs = kCountsPerSecond / kUsPerSecond;
  // 1,000 us of Right is 1.6 counts: 1 goes out now and 0.6 waits in the carry.
  KeyMotion motion{carry_x_.take(pending_x_us_ * kCountsPerUs),
                   carry_y_.take(pending_y_us_ * kCountsPerUs)};
  pending_x_us_ = 0.0;
  pending_y_us_ = 0.0;
  // Keys let go leave nothing behind to creep out at the next press the other way.
  if (!held_[0] && !held_[1]) carry_x_.clear();
  if (!held_[2] && !held_[3]) carry_y_.clear();
  return motion;
}

uint16_t KeySteering::buttons() const { return fire_held_ ? pc::kLeftButton : 0; }

}  // namespace host
