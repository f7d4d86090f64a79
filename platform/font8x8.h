#pragma once

#include <array>
#include <cstdint>

namespace pc {

// The BIOS drew text in graphics modes from an 8x8 character set; our virtual PC does the same
// with a character set of its own.
inline constexpr int kGlyphSize = 8;  // 8x8 character cells

// One byte a row, top row first, bit 7 = leftmost pixel.
using Glyph = std::array<uint8_t, 8>;

// The glyph for an 8-bit character code; codes without a drawing give an empty cell.
const Glyph& glyph_for(uint8_t code);

}  // namespace pc
