#pragma once
// The PC the game believes it runs on: one VGA, one keyboard buffer, one mouse
// driver, a text console and the clock, all in one object that tests can power-cycle.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"

namespace pc {

inline constexpr uint8_t kModeText = 0x03;      // 80 x 25 colour text
inline constexpr uint8_t kModeGraphics = 0x13;  // 320 x 200, 256 colours
inline constexpr int kTextColumns13h = 40;      // 8 x 8 cells on a 320 x 200 screen
inline constexpr int kTextRows13h = 25;
// The colour the console draws text in while mode 13h is set: bright white, which
// none of the game's own colours (0, 1, 4, 14 and the stars' 128..255) uses.
inline constexpr uint8_t kTextColour = 15;

// What the game read in one frame: the key inkey handed it, the counts mousem
// handed it, the buttons bstatus handed it.
struct FrameReadings {
  uint8_t key = 0;
  int16_t dx = 0;
  int16_t dy = 0;
  uint16_t buttons = 0;
};

class Machine {
 public:
  Machine();

  std::array<uint8_t, kVgaWindowBytes> vga_memory{};
  Dac dac;
  Keyboard keyboard;
  MouseDriver mouse;
  uint8_t video_mode = kModeText;
  int cursor_column = 0;
  int cursor_row = 0;
  FILE* text_out = stdout;  // the text console of mode 3

  Host* host = nullptr;
  int64_t switch_on_time_s = 0;  // the calendar time at the moment the clock reads 0
  uint32_t rand_state = 1;       // the C library's generator before srand

  // Folders searched for a file the working directory lacks (read-only opens only).
  std::vector<std::string> data_dirs;

  // Frames are counted at the key test that opens each one.
  uint64_t frames_begun = 0;
  FrameReadings readings;  // of the frame begun last

  std::optional<EndReason> pending_break;  // acted on at the next key test

  std::optional<uint64_t> last_status_read_us;

  uint64_t now_us() const;
  void request_break(EndReason reason) { pending_break = reason; }
};

// The one machine. Power-cycled by reset_machine(); the host stays installed.
extern Machine the_machine;
inline Machine& machine() { return the_machine; }
void reset_machine();

}  // namespace pc
