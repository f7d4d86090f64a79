#pragma once
// The program's icon, drawn from the game's own logo: the raw bitmap the game loads,
// in the colours the VGA BIOS gives it, on a square of the game's night sky. Whole
// pixels only, so every size stays sharp: each logo pixel becomes a square block of
// `scale` x `scale` icon pixels. Where the whole logo would come out smaller than half
// its width at the nearest whole scale, its right end is kept, the comet's head with
// the start of its tail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/palette_rgb.h"

namespace icon {

inline constexpr uint8_t kTransparent = 255;  // the game's bitmaps: index 255 is not drawn

// A raw bitmap as the game's LoadBmp reads it: a width byte, a height byte, then the
// palette indices row by row.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The bitmap in `bytes`, or an error saying what is wrong (too short, too long, empty).
std::optional<Bitmap> parse_raw_bitmap(std::string_view bytes, std::string* error);

// Where the logo goes in a square icon of `size` pixels.
struct Layout {
  int scale = 1;         // icon pixels per logo pixel, each way
  int first_column = 0;  // the leftmost logo column shown; the rest to its right
  int columns = 0;       // how many logo columns are shown
  int left = 0;          // the icon column of the shown part's left edge
  int top = 0;           // the icon row of the logo's top edge
};

// The nearest whole scale of the logo's width to the icon's (at least 1), no larger than
// lets its height fit; as many columns as fit, centred; empty if the logo's height cannot
// fit even at scale 1.
std::optional<Layout> layout_for(int size, int logo_width, int logo_height);

// The icon as R, G, B, A bytes, rows top to bottom: the logo through `palette`, opaque,
// on the palette's colour 0 (the sky behind the stars), which shows through the
// logo's transparent pixels too. Empty if the logo does not fit (see layout_for).
std::vector<uint8_t> draw_icon(const Bitmap& logo, const pc::RgbPalette& palette, int size);

}  // namespace icon
