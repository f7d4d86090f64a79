/*
 * Caches the DAC's colours in two stages, 8-bit levels and then packed pixels, each stamped with
 * the generation it was built from.
 */
#include "platform/palette_rgb.h"

namespace pc {

RgbPalette to_rgb(const Palette& palette) {
  RgbPalette colours{};
  for (size_t i = 0; i < palette.size(); ++i) colours[i] = to_rgb(palette[i]);
  return colours;
}

const RgbPalette& PaletteRgb::rgb(const Dac& dac) {
  if (rgb_generation_ != dac.generation()) {
    rgb_ = to_rgb(dac.palette());
    rgb_generation_ = dac.generation();
  }
  return rgb_;
}

const PixelPalette& PaletteRgb::pixels(const Dac& dac, const PixelLayout& layout) {
  // A new layout alone repacks the pixels from the levels rgb() still holds.
  if (pixels_generation_ != dac.generation() || pixels_layout_ != layout) {
    const RgbPalette& colours = rgb(dac);
    for (size_t i = 0; i < colours.size(); ++i) pixels_[i] = pack_pixel(colours[i], layout);
    pixels_generation_ = dac.generation();
    pixels_layout_ = layout;
  }
  return pixels_;
}

void PaletteRgb::forget() {
  // An empty optional differs from every generation, so the next call rebuilds.
  rgb_generation_.reset();
  pixels_generation_.reset();
}

}  // namespace pc
