#pragma once
// The DAC's 256 colours as 32-bit pixels of the format a presenter draws in. Kept
// until the DAC changes (or the format does), so a frame normally costs no lookups.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/vga.h"

namespace host {

using ColourPixels = std::array<uint32_t, 256>;

class ColourTable {
 public:
  // Brings the table up to date with the DAC; `format` must be a 32-bit format.
  void update(const pc::Dac& dac, const SDL_PixelFormat& format);
  const ColourPixels& pixels() const { return pixels_; }

 private:
  ColourPixels pixels_{};
  std::optional<uint32_t> generation_;  // of the DAC the table was built from
  uint32_t format_ = SDL_PIXELFORMAT_UNKNOWN;
};

}  // namespace host
