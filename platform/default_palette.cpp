// The colours the VGA BIOS programs into the DAC when it sets mode 13h, built the
// way the BIOS lays them out rather than typed in as a table:
//   0..15    the sixteen text colours of the CGA/EGA heritage,
//   16..31   a ramp of sixteen greys,
//   32..247  nine rings of 24 hues: three intensities, each at three saturations,
//   248..255 black.
#include <array>

#include "platform/vga.h"

namespace pc {

namespace {

// clang-format off
constexpr std::array<DacEntry, 16> kTextColours = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black blue green cyan
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red magenta brown grey
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // the bright eight
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

constexpr std::array<uint8_t, 16> kGreyRamp = {0,  5,  8,  11, 14, 17, 20, 24,
                                               28, 32, 36, 40, 45, 50, 56, 63};

// The five levels each ring steps through, from the weakest gun to the strongest:
// for each intensity (high, medium, low) a saturated, a pastel and a pale ring.
constexpr std::array<std::array<uint8_t, 5>, 9> kRingLevels = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};

// Around the ring one gun rises or falls a step at a time: blue, magenta, red,
// yellow, green, cyan, and back towards blue. Each row is the step (0..4) of red,
// green and blue for the 24 hues.
constexpr std::array<std::array<uint8_t, 3>, 24> kRingSteps = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
}};

constexpr Palette build_default_palette() {
  Palette palette{};
  for (int i = 0; i < 16; ++i) palette[i] = kTextColours[i];
  for (int i = 0; i < 16; ++i) palette[16 + i] = {kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]};
  int index = 32;
  for (const auto& levels : kRingLevels) {
    for (const auto& step : kRingSteps) {
      palette[index++] = {levels[step[0]], levels[step[1]], levels[step[2]]};
    }
  }
  // 248..255 stay black.
  return palette;
}

constexpr Palette kDefaultPalette = build_default_palette();

}  // namespace

const Palette& vga_default_palette() { return kDefaultPalette; }

}  // namespace pc
