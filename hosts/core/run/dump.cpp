/*
 * Flattens the shown picture into one buffer, pixels first and palette after.
 */
#include "hosts/core/run/dump.h"

#include <algorithm>

namespace host {

void fill_dump(const pc::Machine& machine, std::span<uint8_t, kDumpBytes> out) {
  const pc::PictureView picture = pc::shown_picture(machine);
  std::copy(picture.pixels.begin(), picture.pixels.end(), out.begin());
  // Entry n starts 3 * n bytes in: entry 2 at 64,006.
  uint8_t* level = out.data() + kDumpPaletteOffset;
  for (const pc::DacEntry& entry : picture.palette) {
    *level++ = entry.red;
    *level++ = entry.green;
    *level++ = entry.blue;
  }
}

}  // namespace host
