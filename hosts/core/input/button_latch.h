#pragma once
// The buttons as the game reads them, once a frame, whatever the hosts' events did in
// between. A real mouse driver answered function 03h with the buttons as they were at
// that moment, and the game asks once every 10 ms frame, so a press released before
// the next question (a touchpad's tap, a click sent by a program) fired nothing. A
// host keeps its buttons here instead, and every press and every release it saw is
// read, one change a read, in the order they came:
//
//   - a press and release that both fall between two reads read as pressed once, and
//     the read after that as released: a tap fires;
//   - a release and press between two reads read as released once, then pressed: the
//     game sees the button come up, so the new press fires too;
//   - with nothing owed, a read gives the buttons as they are.
//
// A flood of changes faster than the game reads them (a program's clicks) is owed up
// to kMaxOwed changes, two taps; the newest beyond that fall away in pairs, so the
// readings still end at the buttons as they are. Each bit on its own (the driver's,
// pc::kLeftButton and its neighbours). Whatever the game read is what a recording
// keeps, so a replay fires exactly as the run did. Pure: the host sets the buttons at
// every event and reads once for each reading the game takes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

class ButtonLatch {
 public:
  static constexpr uint8_t kMaxOwed = 4;

  // The buttons are now `held` (every source's bits together).
  void set(uint16_t held) {
    const auto changed = static_cast<uint16_t>(held ^ held_);
    held_ = held;
    for (size_t bit = 0; bit < kBits; ++bit) {
      if ((changed >> bit & 1U) == 0) continue;
      uint8_t& owed = owed_[bit];
      owed = owed < kMaxOwed ? static_cast<uint8_t>(owed + 1) : static_cast<uint8_t>(owed - 1);
    }
  }

  // What the game reads now: each bit with a change owed makes the oldest of them.
  uint16_t read() {
    for (size_t bit = 0; bit < kBits; ++bit) {
      if (owed_[bit] == 0) continue;
      --owed_[bit];
      shown_ = static_cast<uint16_t>(shown_ ^ (1U << bit));
    }
    return shown_;
  }

 private:
  static constexpr size_t kBits = 16;

  uint16_t held_ = 0;   // the buttons as they are
  uint16_t shown_ = 0;  // what the last read gave
  // Changes of each bit not yet read; shown_ with each odd one flipped is held_.
  std::array<uint8_t, kBits> owed_{};
};

}  // namespace host
