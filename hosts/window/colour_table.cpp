/*
 * Maps the whole palette through SDL_MapRGB whenever the DAC's generation or the pixel format
 * differs from those last used; the generation starts empty, so the first update builds the table.
 */
#include "hosts/window/colour_table.h"

namespace host {

void ColourTable::update(const pc::Dac& dac, const SDL_PixelFormat& format) {
  if (generation_ == dac.generation() && format_ == format.format) return;
  const pc::Palette& palette = dac.palette();
  for (size_t i = 0; i < palette.size(); ++i) {
    const pc::DacEntry& entry = palette[i];
    pixels_[i] = SDL_MapRGB(&format, pc::dac_to_8bit(entry.red), pc::dac_to_8bit(entry.green),
                            pc::dac_to_8bit(entry.blue));
  }
  generation_ = dac.generation();
  format_ = format.format;
}

}  // namespace host
