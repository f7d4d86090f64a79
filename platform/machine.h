#pragma once
// The PC the game believes it runs on: one VGA, one keyboard buffer, one mouse
// driver, a text console and the clock's calendar, all in one object that tests can
// power-cycle.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/run_context.h"
#include "platform/vga.h"

namespace pc {

inline constexpr uint8_t kModeText = 0x03;      // 80 x 25 colour text
inline constexpr uint8_t kModeGraphics = 0x13;  // 320 x 200, 256 colours
inline constexpr int kTextColumns13h = 40;      // 8 x 8 cells on a 320 x 200 screen
inline constexpr int kTextRows13h = 25;
// The colour the console draws text in while mode 13h is set: bright white, which
// none of the game's own colours (0, 1, 4, 14 and the stars' 128..255) uses.
inline constexpr uint8_t kTextColour = 15;

// A picture as the display showed it: the visible bytes of mode 13h and the DAC's
// colours they were shown in.
struct ShownPicture {
  std::array<uint8_t, kVisibleBytes> pixels{};
  Palette palette{};
};

class Machine {
 public:
  Machine();

  std::array<uint8_t, kVgaWindowBytes> vga_memory{};
  Dac dac;
  Keyboard keyboard;
  MouseDriver mouse;
  uint8_t video_mode = kModeText;
  // What the display last showed in mode 13h, kept as the BIOS left that mode (in text
  // mode the card's memory is the console's); gone again when 13h is set anew.
  std::optional<ShownPicture> last_graphics;
  int cursor_column = 0;
  int cursor_row = 0;
  int64_t switch_on_time_s = 0;  // the calendar time at the moment the clock reads 0
  uint32_t rand_state = 1;       // the C library's generator before srand
};

// The picture a capture takes, by reference into `machine`.
struct PictureView {
  std::span<const uint8_t, kVisibleBytes> pixels;
  const Palette& palette;
};
// In mode 13h, the display's own; in text mode after 13h was left, the last picture
// shown there; else the window as it stands.
PictureView shown_picture(const Machine& machine);

// The one machine. Power-cycled by reset_machine(); the run beside it (run_context.h)
// and its host are not.
extern Machine the_machine;
inline Machine& machine() { return the_machine; }
void reset_machine();

}  // namespace pc
