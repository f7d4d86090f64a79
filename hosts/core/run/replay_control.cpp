/*
 * Keeps the pause, the skip and the speed that keys and a host's own controls set, and turns them
 * into a wait length and a label for the host. Skipping outranks the other two, and nothing here
 * clears it.
 */
#include "hosts/core/run/replay_control.h"

namespace host {

namespace {
constexpr uint64_t kUsPerMs = 1'000;
}  // namespace

bool ReplayControl::key_down(const KeyDown& key) {
  if (key.ctrl || key.alt || skipping_) return false;  // skipping: the end comes anyway
  if (key.named == NamedKey::kEnd) {
    skipping_ = true;
    return true;
  }
  if (key.named.has_value()) return false;
  switch (key.character) {
    case U' ':
    case U'p':
    case U'P':
      paused_ = !paused_;
      return true;
    case U'1':
      speed_ = 1;
      return true;
    case U'2':
      speed_ = 2;
      return true;
    case U'4':
      speed_ = 4;
      return true;
    default:
      return false;
  }
}

void ReplayControl::play_at(int speed) {
  paused_ = false;
  if (speed == 1 || speed == 2 || speed == 4) speed_ = speed;
}

uint64_t ReplayControl::delay_us(uint32_t ms) const {
  if (skipping_) return 0;
  // Multiplied before dividing, so that part of a millisecond survives: 5 ms at 4x is 5,000 / 4 =
  // 1,250 us.
  return static_cast<uint64_t>(ms) * kUsPerMs / static_cast<uint64_t>(speed_);
}

std::string_view ReplayControl::state() const {
  if (skipping_) return "skipping to the end";
  if (paused_) return "paused";
  switch (speed_) {
    case 2:
      return "2x";
    case 4:
      return "4x";
    default:
      return "";
  }
}

}  // namespace host
