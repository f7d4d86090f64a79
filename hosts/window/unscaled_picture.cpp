#include "hosts/window/unscaled_picture.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {
constexpr size_t kWordBytes = 8;
}  // namespace

UnscaledPicture::UnscaledPicture(int width, int height)
    : width_(width),
      height_(height),
      drawn_indices_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

void UnscaledPicture::draw_changes(const uint8_t* indices, const pc::PixelPalette& colours,
                                   uint8_t* pixels, int pitch_bytes,
                                   std::vector<PixelRect>* damage) {
  const bool whole = !drawn_ || colours != drawn_colours_;
  drawn_colours_ = colours;
  drawn_ = true;
  const auto width = static_cast<size_t>(width_);
  const size_t first_damage = damage->size();
  for (int y = 0; y < height_; ++y) {
    const uint8_t* now = indices + static_cast<size_t>(y) * width;
    uint8_t* was = drawn_indices_.data() + static_cast<size_t>(y) * width;
    if (!whole && std::memcmp(now, was, width) == 0) continue;
    auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch_bytes);
    int left = width_;
    int right = 0;
    // A word of indices at a time (a fixed-size copy is a register load, not a call);
    // a changed word is drawn whole.
    auto draw = [&](size_t x, size_t count) {
      for (size_t p = x; p < x + count; ++p) out[p] = colours[now[p]];
      std::memcpy(was + x, now + x, count);
      left = std::min(left, static_cast<int>(x));
      right = static_cast<int>(x + count);
    };
    size_t x = 0;
    for (; x + kWordBytes <= width; x += kWordBytes) {
      uint64_t a = 0;
      uint64_t b = 0;
      std::memcpy(&a, now + x, kWordBytes);
      std::memcpy(&b, was + x, kWordBytes);
      if (whole || a != b) draw(x, kWordBytes);
    }
    if (x < width && (whole || std::memcmp(now + x, was + x, width - x) != 0)) draw(x, width - x);
    if (right <= left) continue;
    const PixelRect written{left, y, right - left, 1};
    if (damage->size() > first_damage && damage->back().y + damage->back().h == y) {
      PixelRect& band = damage->back();
      const int band_right = std::max(band.x + band.w, right);
      band.x = std::min(band.x, left);
      band.w = band_right - band.x;
      ++band.h;
    } else {
      damage->push_back(written);
    }
  }
}

}  // namespace host
