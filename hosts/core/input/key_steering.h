#pragma once
// The keyboard as the game's mouse, the same on every host, for a player without one:
//
//   arrow keys  steer: a held key is steady motion, kCountsPerSecond in its direction,
//               the rate of a gamepad's stick pushed all the way (gamepad.h): a key is
//               a stick with no half measures, and a player who changes between them
//               meets the same ship. The ship's 16 units across take a second, and a
//               key held for one 10 ms frame moves it 0.16 units, fine enough to aim.
//               Left and Right together cancel, as do Up and Down.
//   Space       the left button, down while held: the game fires on each fresh press.
//
// They reach the game as mouse counts and a button, never as keys, so a recording
// holds what the game read whichever the player used. Which keys they are, in the
// console's neutral terms, is steering_key's; a host takes those out before it asks
// the console (console_keys.h). Pure: the host hands in its key events with its clock
// in microseconds and takes the motion when the game reads the mouse.

#include <array>
#include <cstdint>
#include <optional>

#include "hosts/core/input/console_keys.h"
#include "hosts/core/input/count_carry.h"

namespace host {

enum class SteeringKey : uint8_t { kLeft, kRight, kUp, kDown, kFire };

// The arrows (without Alt: the desktop's), and Space without Ctrl or Alt.
std::optional<SteeringKey> steering_key(const KeyDown& key);

// Counts since the last take_motion, positive right and down: the driver's counts at
// 100 % sensitivity (hand them to MouseDriver::add_motion).
struct KeyMotion {
  int32_t dx = 0;
  int32_t dy = 0;
  bool operator==(const KeyMotion&) const = default;
};

class KeySteering {
 public:
  static constexpr double kCountsPerSecond = 1600.0;
  // A longer stretch between two events or reads is a pause (a stopped host, a hidden
  // page), not a key held all that while: it moves the ship no further than this.
  static constexpr uint64_t kMaxStepUs = 100'000;

  // A key went down (a repeat of a held key changes nothing) or up.
  void press(SteeringKey key, uint64_t now_us);
  void release(SteeringKey key, uint64_t now_us);
  // The keyboard went elsewhere (the window lost the focus, the page was hidden):
  // every key is up, as nobody will say so.
  void release_all(uint64_t now_us);

  KeyMotion take_motion(uint64_t now_us);
  // The driver's button bits: pc::kLeftButton while Space is held.
  uint16_t buttons() const;

 private:
  static constexpr int kArrows = 4;  // kLeft .. kDown

  // The time `arrow` has been held since it was last counted, counted now.
  void count_hold(int arrow, uint64_t now_us);

  std::array<bool, kArrows> held_{};
  std::array<uint64_t, kArrows> counted_to_us_{};
  bool fire_held_ = false;
  // Microseconds of holding not yet taken, signed: right and down positive.
  double pending_x_us_ = 0.0;
  double pending_y_us_ = 0.0;
  CountCarry carry_x_;
  CountCarry carry_y_;
};

}  // namespace host
