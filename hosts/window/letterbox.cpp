#include "hosts/window/letterbox.h"

#include <algorithm>

#include "platform/vga.h"

namespace host {

namespace {
constexpr int kShownHeight4x3 = pc::kScreenWidth * 3 / 4;  // 240: 200 lines, 1.2 each
}  // namespace

PictureFit fit_picture(int window_w, int window_h, bool square_pixels) {
  PictureFit fit;
  fit.shown_w = pc::kScreenWidth;
  fit.shown_h = square_pixels ? pc::kScreenHeight : kShownHeight4x3;
  if (window_w > 0 && window_h > 0) {
    int64_t w = window_w;
    int64_t h = window_h;
    // Fill whichever side runs out first, rounding the other to the nearest pixel.
    if (w * fit.shown_h >= h * fit.shown_w) {
      w = (h * fit.shown_w + fit.shown_h / 2) / fit.shown_h;
    } else {
      h = (w * fit.shown_h + fit.shown_w / 2) / fit.shown_w;
    }
    w = std::clamp<int64_t>(w, 1, window_w);
    h = std::clamp<int64_t>(h, 1, window_h);
    fit.target =
        PixelRect{static_cast<int>((window_w - w) / 2), static_cast<int>((window_h - h) / 2),
                  static_cast<int>(w), static_cast<int>(h)};
  }
  fit.multiple = std::max(1, std::min(fit.target.w / fit.shown_w, fit.target.h / fit.shown_h));
  fit.scaled_w = fit.shown_w * fit.multiple;
  fit.scaled_h = fit.shown_h * fit.multiple;
  return fit;
}

PixelRect bounding_box(const PixelRect& a, const PixelRect& b) {
  if (b.w <= 0 || b.h <= 0) return a.w > 0 && a.h > 0 ? a : PixelRect{};
  if (a.w <= 0 || a.h <= 0) return b;
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  return PixelRect{left, top, std::max(a.x + a.w, b.x + b.w) - left,
                   std::max(a.y + a.h, b.y + b.h) - top};
}

std::array<PixelRect, 4> bars_around(const PixelRect& target, int w, int h) {
  const PixelRect& t = target;
  return {PixelRect{0, 0, w, t.y}, PixelRect{0, t.y + t.h, w, h - t.y - t.h},
          PixelRect{0, t.y, t.x, t.h}, PixelRect{t.x + t.w, t.y, w - t.x - t.w, t.h}};
}

void map_axis(int source_len, int scaled_len, std::span<AxisTap> taps) {
  const int64_t final_len = static_cast<int64_t>(taps.size());
  for (int64_t i = 0; i < final_len; ++i) {
    // The destination pixel's centre in scaled pixels, less half a pixel, in 256ths:
    // the left neighbour and how far past it the centre lies.
    int64_t u = (2 * i + 1) * scaled_len * kWeightOne / (2 * final_len) - kWeightOne / 2;
    u = std::max<int64_t>(u, 0);
    int64_t left = u / kWeightOne;
    int64_t fraction = u % kWeightOne;
    if (left >= scaled_len - 1) {
      left = scaled_len - 1;
      fraction = 0;
    }
    // Scaled pixel -> source pixel is the nearest step, sampled at the pixel's centre.
    auto nearest = [&](int64_t x) {
      return static_cast<int16_t>((2 * x + 1) * source_len / (2 * int64_t{scaled_len}));
    };
    int16_t first = nearest(left);
    int16_t second = nearest(left + (fraction > 0 ? 1 : 0));
    if (first == second) fraction = 0;
    taps[i] = AxisTap{first, fraction > 0 ? second : first, static_cast<uint16_t>(fraction)};
  }
}

}  // namespace host
