#pragma once
// Where the 320 x 200 picture goes in a window of a given size, and how it gets there
// sharp: nearest neighbour up to the largest whole multiple of the shown size that
// fits, then one smooth step to the letterboxed rectangle. Pure geometry.

#include <array>
#include <cstdint>
#include <span>

namespace host {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct PictureFit {
  int shown_w = 0;  // the picture's shape on screen: 320 x 240 (4:3) or 320 x 200
  int shown_h = 0;
  int multiple = 1;  // of the shown size, reached with nearest neighbour
  int scaled_w = 0;  // shown size times the multiple
  int scaled_h = 0;
  PixelRect target;  // the letterboxed rectangle, reached from scaled with linear filtering
  bool operator==(const PictureFit&) const = default;
};

// A monitor of the time showed mode 13h at 4:3, each pixel 1.2 times as tall as wide;
// `square_pixels` shows it 1:1 instead. A window with no area gives an empty target.
PictureFit fit_picture(int window_w, int window_h, bool square_pixels);

// The smallest rectangle holding both; an empty one (no width or no height) holds
// nothing, and adds nothing.
PixelRect bounding_box(const PixelRect& a, const PixelRect& b);

// The black bars of a w x h window around `target`: above, below, left, right (some
// of them empty).
std::array<PixelRect, 4> bars_around(const PixelRect& target, int w, int h);

// One destination pixel along an axis of the two-step scale: a blend of two source
// pixels, `weight` 256ths of `second` (0 wherever the smooth step lands inside one
// block of the nearest step, which is almost everywhere).
struct AxisTap {
  int16_t first = 0;
  int16_t second = 0;
  uint16_t weight = 0;
  bool operator==(const AxisTap&) const = default;
};

inline constexpr int kWeightOne = 256;

// Fills `taps` (one per destination pixel) for source_len -> scaled_len (nearest)
// -> taps.size() (linear, pixel centres aligned as a GPU's linear filter does).
void map_axis(int source_len, int scaled_len, std::span<AxisTap> taps);

}  // namespace host
