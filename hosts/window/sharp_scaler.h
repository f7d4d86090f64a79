#pragma once
// The software path's scaling of the 320 x 200 picture: nearest neighbour to the
// whole multiple and linear from there to the letterboxed rectangle, done in one
// pass. Each source row is scaled across once; destination rows that fall inside
// one row of the nearest step are copies of it, and only the few rows and columns
// where the smooth step meets a block edge are blended. Pure: plain memory in, plain
// memory out, buffers allocated only when the geometry changes.

#include <cstdint>
#include <vector>

#include "hosts/window/colour_table.h"
#include "hosts/window/letterbox.h"

namespace host {

class SharpScaler {
 public:
  void plan(const PictureFit& fit, int source_w, int source_h);

  // Draws `indices` (source_w x source_h palette indices, row after row) through
  // `colours` into the fit's target rectangle of `canvas` (32-bit pixels, rows
  // `pitch_bytes` apart). Pixels outside the target are left alone.
  void draw(const uint8_t* indices, const ColourPixels& colours, uint8_t* canvas, int pitch_bytes);

 private:
  PixelRect target_;
  int source_w_ = 0;
  std::vector<AxisTap> column_taps_;
  std::vector<AxisTap> row_taps_;
  std::vector<uint8_t> row_needed_;    // per source row: some destination row reads it
  std::vector<uint32_t> scaled_rows_;  // per source row: target_.w pixels
};

// The blend of two pixels of any 8-bit-per-channel 32-bit format, `weight` 256ths
// of `b`.
inline uint32_t blend_pixels(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  uint32_t odd = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  uint32_t even =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return odd | even;
}

}  // namespace host
