#pragma once
// The DAC's colours as a display gets them: each 6-bit level through dac_to_8bit, the
// one conversion every picture of the machine goes through (the window, the page, the
// PNG and the GIF). The levels are worked out again only when the DAC changed (its
// generation moved), and packed into the 32-bit pixels a host draws with, kept until
// the DAC or the host's pixel layout changes. Nothing here allocates.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/vga.h"

namespace pc {

struct Rgb {
  uint8_t red, green, blue;  // 8-bit display levels
  bool operator==(const Rgb&) const = default;
};
using RgbPalette = std::array<Rgb, 256>;
using PixelPalette = std::array<uint32_t, 256>;

// Where a host's 32-bit pixel holds each colour: an 8-bit level loses its low `loss`
// bits (for a channel narrower than 8) and moves up by `shift`; `opaque` (the alpha
// bits, if any) is set in every pixel. SDL_MapRGB packs a format without a palette
// the same way.
struct PixelLayout {
  uint8_t red_shift = 0, green_shift = 0, blue_shift = 0;
  uint8_t red_loss = 0, green_loss = 0, blue_loss = 0;
  uint32_t opaque = 0;
  bool operator==(const PixelLayout&) const = default;
};

constexpr Rgb to_rgb(const DacEntry& entry) {
  return Rgb{dac_to_8bit(entry.red), dac_to_8bit(entry.green), dac_to_8bit(entry.blue)};
}

constexpr uint32_t pack_pixel(const Rgb& colour, const PixelLayout& layout) {
  return static_cast<uint32_t>(colour.red >> layout.red_loss) << layout.red_shift |
         static_cast<uint32_t>(colour.green >> layout.green_loss) << layout.green_shift |
         static_cast<uint32_t>(colour.blue >> layout.blue_loss) << layout.blue_shift |
         layout.opaque;
}

// All 256 entries at once, for a palette that is no DAC's (the BIOS default).
RgbPalette to_rgb(const Palette& palette);

class PaletteRgb {
 public:
  // The DAC's colours as 8-bit levels.
  const RgbPalette& rgb(const Dac& dac);
  // The same colours as pixels of `layout`.
  const PixelPalette& pixels(const Dac& dac, const PixelLayout& layout);
  // Drops what is kept, for a DAC whose count of changes started again (a machine
  // switched on anew can reach the same generation with other colours).
  void forget();

 private:
  RgbPalette rgb_{};
  std::optional<uint32_t> rgb_generation_;
  PixelPalette pixels_{};
  std::optional<uint32_t> pixels_generation_;
  PixelLayout pixels_layout_{};
};

}  // namespace pc
