#pragma once
// The BIOS keyboard buffer as DOS reads it: each keystroke is a character code and a
// scan code; a stroke whose character is 0 is an extended key, which DOS hands out as
// two reads, 0 and then the scan code.

#include <array>
#include <cstdint>

namespace pc {

struct KeyStroke {
  uint8_t character;  // 0 for an extended key
  uint8_t scan;       // the key's scan code; only read for extended keys
};

// Console codes the port's hosts produce.
namespace key {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;
inline constexpr uint8_t kCtrlC = 3;    // DOS treats a waiting ^C as a break
inline constexpr uint8_t kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr uint8_t kScanF11 = 133;
inline constexpr uint8_t kScanF12 = 134;
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPageUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPageDown = 81;
inline constexpr uint8_t kScanInsert = 82;
inline constexpr uint8_t kScanDelete = 83;
}  // namespace key

class Keyboard {
 public:
  // The BIOS ring had 16 slots and kept one empty: 15 keystrokes wait at most; a
  // keystroke that finds the buffer full is dropped (the PC beeped).
  static constexpr int kCapacity = 15;

  // Returns false when the stroke was dropped.
  bool push(KeyStroke stroke);
  // DOS 0Bh: is a code waiting (the second half of an extended key counts)?
  bool waiting() const { return pending_scan_ != 0 || count_ > 0; }
  // The code DOS 07h would hand out next, without taking it; 0 when none waits.
  bool next_is(uint8_t code) const;
  // DOS 07h: take the next code; 0 when none waits.
  uint8_t read();
  void clear();
  int count() const { return count_; }

 private:
  std::array<KeyStroke, kCapacity> ring_{};
  int head_ = 0;
  int count_ = 0;
  uint8_t pending_scan_ = 0;  // second half of an extended key already begun
};

}  // namespace pc
