#pragma once
// A gamepad as the game's mouse and keys, the same on every host. The pad's parts are
// named as the "standard" layout names them: SDL's game controller API
// (SDL_CONTROLLER_AXIS_LEFTX/LEFTY, SDL_CONTROLLER_BUTTON_A/X/START) and the browser's
// Gamepad API with mapping "standard" (axes[0], axes[1]; buttons[0], [2], [9]).
//
//   left stick  steers: its deflection, past a dead zone, becomes mouse motion; full
//               deflection for one second is kFullDeflectionCountsPerSecond, which
//               carries the ship across its whole range (x -8..8 at 0.01 a count)
//   A (south)   the left button, down while held: the game fires on each fresh press
//   X (west)    one 'd' per press: the stars' jitter on and off
//   Start       one Esc per press: ends the game as Esc does
//
// The host polls the pad whenever it likes (each refresh, each mouse read) and hands in
// its state with the time; the motion follows the time that passed, not the number of
// polls. Pure: no device is opened here.

#include <array>
#include <cstdint>
#include <span>

#include "hosts/core/input/count_carry.h"
#include "platform/keyboard.h"

namespace host {

// One reading of the pad.
struct PadState {
  // The left stick, -1 (full left, full up) .. 1 (full right, full down); SDL's axis
  // value divided by 32767, the browser's axis as it is. Beyond +-1 counts as +-1.
  float left_x = 0.0f;
  float left_y = 0.0f;
  bool a = false;
  bool x = false;
  bool start = false;
};

// What one reading gives the PC.
struct PadInput {
  static constexpr int kMaxStrokes = 2;  // X and Start in the same reading

  // Motion counts since the previous reading, positive right and down: the driver's
  // counts at 100 % sensitivity (hand them to MouseDriver::add_motion).
  int32_t dx = 0;
  int32_t dy = 0;
  uint16_t buttons = 0;  // the driver's bits (pc::kLeftButton while A is held)
  std::array<pc::KeyStroke, kMaxStrokes> stroke_buffer{};
  int stroke_count = 0;

  std::span<const pc::KeyStroke> strokes() const {
    return std::span(stroke_buffer).first(static_cast<size_t>(stroke_count));
  }
};

class GamepadMapping {
 public:
  // XInput's left-stick dead zone, 7849 of 32767: a worn stick rests this far off centre.
  static constexpr double kDeadZone = 0.24;
  // The ship's 16 units across at 0.01 a count, in about a second at full deflection.
  static constexpr double kFullDeflectionCountsPerSecond = 1600.0;
  // A longer gap between polls is a pause (a hidden page, a stopped host), not a
  // stick held all that while: it moves the ship no further than this much time would.
  static constexpr uint64_t kMaxStepUs = 100'000;

  // `now_us` is the host's clock; a reading earlier than the last one moves nothing.
  PadInput read(const PadState& pad, uint64_t now_us);
  // The pad was unplugged or another one took its place: the next reading starts
  // afresh. X or Start held at that reading must go up before they count, so the
  // press that woke a pad does not end the game.
  void reset();

 private:
  bool seen_ = false;  // a reading since the last reset
  uint64_t last_us_ = 0;
  // Taken as held until a reading says otherwise: see reset().
  bool last_x_ = true;
  bool last_start_ = true;
  CountCarry carry_x_;
  CountCarry carry_y_;
};

}  // namespace host
