/*
 * Turns palette indices into 32-bit pixels at the same size, comparing each row with a kept copy
 * of the last indices. Whatever differs goes through one lambda that writes the pixels, updates
 * the copy and records the run. The copy speaks for one pixel buffer, so a new or overwritten one
 * needs forget() first.
 */
#include "hosts/window/unscaled_picture.h"

#include <cstring>

namespace host {

namespace {
constexpr size_t kWordBytes = 8;
constexpr size_t kBlockBytes = 4 * kWordBytes;
}  // namespace

UnscaledPicture::UnscaledPicture(int width, int height)
    : width_(width),
      height_(height),
      drawn_indices_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

void UnscaledPicture::draw_changes(const uint8_t* indices, const pc::PixelPalette& colours,
                                   uint8_t* pixels, int pitch_bytes, std::vector<PixelRect>* runs) {
  // New colours alter pixels whose indices stayed the same, which the comparison below cannot see.
  const bool whole = !drawn_ || colours != drawn_colours_;
  drawn_colours_ = colours;
  drawn_ = true;
  const auto width = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* now = indices + static_cast<size_t>(y) * width;
    uint8_t* was = drawn_indices_.data() + static_cast<size_t>(y) * width;
    auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch_bytes);
    // Keeps a run from joining one of the row above: columns 0 to 7 there and 8 to 15 here touch
    // in x only.
    const size_t first_run = runs->size();
    auto draw = [&](size_t x, size_t count) {
      for (size_t p = x; p < x + count; ++p) out[p] = colours[now[p]];
      std::memcpy(was + x, now + x, count);
      const int left = static_cast<int>(x);
      if (runs->size() > first_run && runs->back().x + runs->back().w == left) {
        runs->back().w += static_cast<int>(count);  // the run goes on
      } else {
        runs->push_back(PixelRect{left, y, static_cast<int>(count), 1});
      }
    };
    // Words of indices (a fixed-size copy is a register load, not a call), four at a
    // time where nothing changed, which is almost everywhere; a changed word is drawn
    // whole.
    auto word = [](const uint8_t* at) {
      uint64_t value = 0;
      std::memcpy(&value, at, kWordBytes);
      return value;
    };
    size_t x = 0;
    for (; x + kBlockBytes <= width; x += kBlockBytes) {
      uint64_t changed = 0;
      for (size_t i = 0; i < kBlockBytes; i += kWordBytes) {
        changed |= word(now + x + i) ^ word(was + x + i);
      }
      // A change at column 45 alone passes here for block 32 and draws columns 40 to 47.
      if (changed == 0 && !whole) continue;
      for (size_t i = 0; i < kBlockBytes; i += kWordBytes) {
        if (whole || word(now + x + i) != word(was + x + i)) draw(x + i, kWordBytes);
      }
    }
    for (; x + kWordBytes <= width; x += kWordBytes) {
      if (whole || word(now + x) != word(was + x)) draw(x, kWordBytes);
    }
    // Fewer than 8 columns remain, too few for a word() read within the row; a width of 320 leaves
    // none.
    if (x < width && (whole || std::memcmp(now + x, was + x, width - x) != 0)) draw(x, width - x);
  }
}

}  // namespace host
