#include "hosts/window/sharp_scaler.h"

#include <cstring>

namespace host {

void SharpScaler::plan(const PictureFit& fit, int source_w, int source_h) {
  target_ = fit.target;
  source_w_ = source_w;
  column_taps_.assign(static_cast<size_t>(target_.w), AxisTap{});
  row_taps_.assign(static_cast<size_t>(target_.h), AxisTap{});
  map_axis(source_w, fit.scaled_w, column_taps_);
  map_axis(source_h, fit.scaled_h, row_taps_);
  row_needed_.assign(static_cast<size_t>(source_h), 0);
  for (const AxisTap& tap : row_taps_) {
    row_needed_[tap.first] = 1;
    row_needed_[tap.second] = 1;
  }
  scaled_rows_.assign(static_cast<size_t>(source_h) * static_cast<size_t>(target_.w), 0);
}

void SharpScaler::draw(const uint8_t* indices, const ColourPixels& colours, uint8_t* canvas,
                       int pitch_bytes) {
  const size_t width = static_cast<size_t>(target_.w);
  for (size_t row = 0; row < row_needed_.size(); ++row) {
    if (row_needed_[row] == 0) continue;
    const uint8_t* source = indices + row * static_cast<size_t>(source_w_);
    const uint32_t* colour = colours.data();
    const AxisTap* tap = column_taps_.data();
    uint32_t* scaled = scaled_rows_.data() + row * width;
    for (uint32_t* end = scaled + width; scaled != end; ++scaled, ++tap) {
      uint32_t pixel = colour[source[tap->first]];
      if (tap->weight != 0) pixel = blend_pixels(pixel, colour[source[tap->second]], tap->weight);
      *scaled = pixel;
    }
  }
  for (size_t y = 0; y < row_taps_.size(); ++y) {
    const AxisTap& tap = row_taps_[y];
    auto* out = reinterpret_cast<uint32_t*>(canvas + (static_cast<size_t>(target_.y) + y) *
                                                         static_cast<size_t>(pitch_bytes)) +
                target_.x;
    const uint32_t* first = scaled_rows_.data() + static_cast<size_t>(tap.first) * width;
    if (tap.weight == 0) {
      std::memcpy(out, first, width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* second = scaled_rows_.data() + static_cast<size_t>(tap.second) * width;
    for (size_t x = 0; x < width; ++x) out[x] = blend_pixels(first[x], second[x], tap.weight);
  }
}

}  // namespace host
