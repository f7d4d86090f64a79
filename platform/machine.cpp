/*
 * Builds the one machine, replaces it whole on a reset, and picks the picture a capture sees.
 */
#include "platform/machine.h"

namespace pc {

Machine::Machine() { dac.load(vga_default_palette()); }

PictureView shown_picture(const Machine& machine) {
  if (machine.video_mode != kModeGraphics && machine.last_graphics.has_value()) {
    return PictureView{machine.last_graphics->pixels, machine.last_graphics->palette};
  }
  return PictureView{
      std::span<const uint8_t, kVisibleBytes>(machine.vga_memory.data(), kVisibleBytes),
      machine.dac.palette()};
}

Machine the_machine;

// The DAC's generation restarts at 1 here, so a PaletteRgb kept across it needs forget().
void reset_machine() { the_machine = Machine(); }

}  // namespace pc
