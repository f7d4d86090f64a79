#pragma once
// The VGA as mode 13h drives it: 64 KiB of memory at segment A000h, the DAC that
// turns palette indices into colours, and the input status register.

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

// Input status register 1 follows the display: bit 3 is set for a short stretch at
// the start of each of the 70 frames a second that mode 13h shows.
struct RetraceTiming {
  static constexpr uint64_t kFramesPerSecond = 70;  // mode 13h refresh
  static constexpr uint64_t kRetraceUs = 64;        // two scan lines of 31.8 us

  static uint64_t frame_start_us(uint64_t frame) {
    return (frame * 1'000'000 + kFramesPerSecond - 1) / kFramesPerSecond;
  }
  static uint64_t frame_at_us(uint64_t t_us) { return t_us * kFramesPerSecond / 1'000'000; }
  static bool in_retrace(uint64_t t_us) {
    return t_us < frame_start_us(frame_at_us(t_us)) + kRetraceUs;
  }
  // The last time at or before t_us at which bit 3 changed.
  static uint64_t last_edge_us(uint64_t t_us);
  // The first time after t_us at which bit 3 changes.
  static uint64_t next_edge_us(uint64_t t_us);
};

}  // namespace pc
