// The software path's scaler drawing only what changed: after any sequence of
// pictures, the canvas is exactly what drawing the last one whole gives, and what it
// says it wrote covers every pixel that changed.
#include "hosts/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "hosts/window/letterbox.h"

namespace host {
namespace {

constexpr int kW = 320;
constexpr int kH = 200;
constexpr uint32_t kUntouched = 0x12345678;

pc::PixelPalette test_colours(uint32_t salt) {
  pc::PixelPalette colours{};
  for (uint32_t i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | ((i * 3 + salt) & 0xFF) << 16 | (255u - i) << 8 | (i * 7u & 0xFF);
  }
  return colours;
}

struct Canvas {
  Canvas(int window_w, int window_h)
      : w(window_w),
        h(window_h),
        pitch(window_w + 3),
        pixels(static_cast<size_t>(pitch) * window_h, kUntouched) {}
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(pixels.data()); }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch + x]; }
  bool same_row(const Canvas& other, int y) const {
    const size_t row = static_cast<size_t>(y) * pitch;
    return std::equal(pixels.begin() + row, pixels.begin() + row + w, other.pixels.begin() + row);
  }
  int w, h, pitch;  // pitch in pixels: rows padded, as surfaces may be
  std::vector<uint32_t> pixels;
};

bool inside(const std::vector<PixelRect>& rects, int x, int y) {
  for (const PixelRect& r : rects) {
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  }
  return false;
}

struct Geometry {
  int window_w, window_h;
  bool square;
};

// 960 x 720 is the default window (no blending); the others blend, and the last two
// are smaller than the picture: in 160 x 100 some source pixels are read by no
// destination pixel.
const Geometry kGeometries[] = {
    {960, 720, false},   {1000, 700, false}, {700, 500, true},
    {1920, 1080, false}, {300, 180, false},  {160, 100, false},
};

TEST(WindowSharpScaler, DrawingTheChangesEndsWhereDrawingWholeDoes) {
  std::mt19937 random(12345);
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(testing::Message() << g.window_w << "x" << g.window_h);
    PictureFit fit = fit_picture(g.window_w, g.window_h, g.square);
    SharpScaler scaler;
    scaler.plan(fit, kW, kH);
    Canvas canvas(g.window_w, g.window_h);
    std::vector<uint8_t> picture(kW * kH, 0);
    pc::PixelPalette colours = test_colours(0);

    for (int step = 0; step < 40; ++step) {
      // A few changes of each kind: single pixels anywhere (the first and last column
      // and row included), a short stretch, a whole row, rows of many small changes;
      // now and then new colours or nothing at all.
      if (step % 10 != 9) {
        int pixels = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < pixels; ++i) {
          int x = static_cast<int>(random() % kW);
          int y = static_cast<int>(random() % kH);
          if (i == 0) x = (step % 2 == 0) ? 0 : kW - 1;
          if (i == 1) y = (step % 3 == 0) ? 0 : kH - 1;
          picture[y * kW + x] = static_cast<uint8_t>(random());
        }
        int y = static_cast<int>(random() % kH);
        int x = static_cast<int>(random() % (kW - 20));
        for (int i = 0; i < 20; ++i) ++picture[y * kW + x + i];
        if (step % 7 == 3) {
          for (int i = 0; i < kW; ++i) picture[((y + 1) % kH) * kW + i] ^= 0x55;
        }
        if (step % 5 == 2) {  // many stretches far apart in one row, and in the next
          for (int i = step % 20; i < kW; i += 20) picture[((y + 2) % kH) * kW + i] += 3;
          for (int i = 7; i < kW; i += 23) picture[((y + 3) % kH) * kW + i] += 5;
        }
      }
      if (step % 13 == 12) colours = test_colours(static_cast<uint32_t>(step));

      const Canvas before = canvas;
      std::vector<PixelRect> damage;
      scaler.draw_changes(picture.data(), colours, canvas.bytes(), canvas.pitch * 4, &damage);

      Canvas whole(g.window_w, g.window_h);
      SharpScaler fresh;
      fresh.plan(fit, kW, kH);
      fresh.draw(picture.data(), colours, whole.bytes(), whole.pitch * 4);

      SCOPED_TRACE(testing::Message() << "step " << step);
      for (const PixelRect& r : damage) {
        ASSERT_GE(r.x, fit.target.x);
        ASSERT_GE(r.y, fit.target.y);
        ASSERT_LE(r.x + r.w, fit.target.x + fit.target.w);
        ASSERT_LE(r.y + r.h, fit.target.y + fit.target.h);
        ASSERT_GT(r.w, 0);
        ASSERT_GT(r.h, 0);
      }
      for (int y = 0; y < g.window_h; ++y) {
        // Row by row first, pixel by pixel only where a row differs (this runs under
        // the sanitizers too).
        if (!canvas.same_row(whole, y)) {
          for (int x = 0; x < g.window_w; ++x) {
            ASSERT_EQ(canvas.at(x, y), whole.at(x, y)) << x << "," << y;
          }
        }
        if (!canvas.same_row(before, y)) {
          for (int x = 0; x < g.window_w; ++x) {
            if (canvas.at(x, y) != before.at(x, y) && !inside(damage, x, y)) {
              FAIL() << x << "," << y << " changed outside the damage";
            }
          }
        }
      }
    }
  }
}

TEST(WindowSharpScaler, AStillPictureWritesNothing) {
  PictureFit fit = fit_picture(960, 720, false);
  SharpScaler scaler;
  scaler.plan(fit, kW, kH);
  Canvas canvas(960, 720);
  std::vector<uint8_t> picture(kW * kH, 7);
  pc::PixelPalette colours = test_colours(0);
  std::vector<PixelRect> damage;
  scaler.draw_changes(picture.data(), colours, canvas.bytes(), canvas.pitch * 4, &damage);
  EXPECT_EQ(damage, (std::vector<PixelRect>{fit.target}));  // the first draw is whole

  damage.clear();
  scaler.draw_changes(picture.data(), colours, canvas.bytes(), canvas.pitch * 4, &damage);
  EXPECT_TRUE(damage.empty());

  // One source pixel: its 3 columns and the 3 or 4 rows of its line, one rectangle.
  picture[100 * kW + 10] = 8;
  scaler.draw_changes(picture.data(), colours, canvas.bytes(), canvas.pitch * 4, &damage);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].x, 30);
  EXPECT_EQ(damage[0].w, 3);
  EXPECT_EQ(damage[0].y, 360);
  EXPECT_GE(damage[0].h, 3);
  EXPECT_LE(damage[0].h, 4);

  // After forget() the canvas is taken to hold nothing: all of it again.
  damage.clear();
  scaler.forget();
  scaler.draw_changes(picture.data(), colours, canvas.bytes(), canvas.pitch * 4, &damage);
  EXPECT_EQ(damage, (std::vector<PixelRect>{fit.target}));
}

}  // namespace
}  // namespace host
