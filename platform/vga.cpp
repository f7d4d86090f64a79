#include "platform/vga.h"

namespace pc {

void Dac::load(const Palette& palette) {
  palette_ = palette;
  index_ = 0;
  component_ = 0;
  ++generation_;
}

void Dac::write_index(uint8_t index) {
  index_ = index;
  component_ = 0;
}

void Dac::write_data(uint8_t value) {
  // The DAC has six bits a gun; the top two bits of the byte are lost.
  uint8_t level = value & 0x3F;
  DacEntry& entry = palette_[index_];
  switch (component_) {
    case 0:
      entry.red = level;
      break;
    case 1:
      entry.green = level;
      break;
    default:
      entry.blue = level;
      break;
  }
  if (++component_ == 3) {
    component_ = 0;
    ++index_;  // wraps from 255 to 0 like the 8-bit register
  }
  ++generation_;
}

}  // namespace pc
