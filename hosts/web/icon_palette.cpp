// Prints the palette the VGA BIOS sets for mode 13h as a screen shows it: one line of
// red, green and blue 8-bit levels per entry. The page's icons are drawn in it from the
// logo's palette indices (web/make_icons.py), so they have the game's own colours.
#include <cstdio>

#include "platform/vga.h"

int main() {
  for (const pc::DacEntry& entry : pc::vga_default_palette()) {
    std::printf("%d %d %d\n", pc::dac_to_8bit(entry.red), pc::dac_to_8bit(entry.green),
                pc::dac_to_8bit(entry.blue));
  }
  return 0;
}
