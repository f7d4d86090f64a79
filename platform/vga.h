#pragma once
// The VGA as mode 13h drives it: 64 KiB of memory at segment A000h, the DAC that
// turns palette indices into colours, and the input status register (whose timing
// is in platform/refresh.h).

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int kScreenWidth = 320;  // mode 13h: 320 x 200, one byte a pixel
inline constexpr int kScreenHeight = 200;
inline constexpr int kVisibleBytes = kScreenWidth * kScreenHeight;  // 64,000
inline constexpr int kVgaWindowBytes = 65536;  // the A000h window; offsets wrap at 16 bits

inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;
inline constexpr uint16_t kInputStatusPort = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;  // input status 1, bit 3: vertical retrace

struct DacEntry {
  uint8_t red, green, blue;  // 6-bit levels, 0..63
};
using Palette = std::array<DacEntry, 256>;

// The 256 colours the VGA BIOS loads when it sets mode 13h.
const Palette& vga_default_palette();

// The DAC's 6-bit level as an 8-bit display level, rounded to nearest:
// (v * 255 + 31) / 63 hits every level exactly, where bit replication (v << 2 | v >> 4)
// is one off for some of them.
constexpr uint8_t dac_to_8bit(uint8_t level6) {
  return static_cast<uint8_t>((level6 * 255 + 31) / 63);
}

// The DAC's write side: an index register and a red-green-blue sequence.
class Dac {
 public:
  void load(const Palette& palette);
  void write_index(uint8_t index);
  void write_data(uint8_t value);
  const Palette& palette() const { return palette_; }
  // Bumped on every change, so a host can tell when its colour table is stale.
  uint32_t generation() const { return generation_; }

 private:
  Palette palette_{};
  uint8_t index_ = 0;
  uint8_t component_ = 0;  // 0 red, 1 green, 2 blue
  uint32_t generation_ = 0;
};

}  // namespace pc
