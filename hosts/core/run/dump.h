#pragma once
// The raw dump other tools read (--dump, and the page's picture for its tests): the
// picture the display shows, or showed last in mode 13h once the game has gone back to
// text (pc::shown_picture), as the VGA held it, with no conversion at all.
//
// Offsets 0..63,999: the visible frame buffer, one palette index a pixel, row after
// row. Offsets 64,000..64,767: the DAC's 256 entries as red, green, blue 6-bit levels.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/machine.h"

namespace host {

inline constexpr size_t kDumpPaletteOffset = pc::kVisibleBytes;
inline constexpr size_t kDumpBytes = kDumpPaletteOffset + 3 * 256;  // 64,768

void fill_dump(const pc::Machine& machine, std::span<uint8_t, kDumpBytes> out);

}  // namespace host
