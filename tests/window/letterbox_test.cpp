// Where the picture goes in the window and how it is scaled there: whole multiples
// with nearest neighbour, then one smooth step to the letterboxed rectangle.
#include "hosts/window/letterbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/window/sharp_scaler.h"

namespace host {
namespace {

TEST(WindowLetterbox, FitsThePictureAndPicksTheWholeMultiple) {
  struct Case {
    int window_w, window_h;
    bool square;
    int multiple, scaled_w, scaled_h;
    PixelRect target;
  };
  const Case cases[] = {
      // 4:3, each of the 200 lines 1.2 pixels tall: 320 x 240 at multiple 1.
      {960, 720, false, 3, 960, 720, {0, 0, 960, 720}},
      {1920, 1080, false, 4, 1280, 960, {240, 0, 1440, 1080}},
      {1280, 1024, false, 4, 1280, 960, {0, 32, 1280, 960}},
      {640, 480, false, 2, 640, 480, {0, 0, 640, 480}},
      {1000, 700, false, 2, 640, 480, {33, 0, 933, 700}},
      {1599, 1200, false, 4, 1280, 960, {0, 0, 1599, 1199}},
      {3840, 2160, false, 9, 2880, 2160, {480, 0, 2880, 2160}},
      // Square pixels: 320 x 200.
      {960, 600, true, 3, 960, 600, {0, 0, 960, 600}},
      {960, 720, true, 3, 960, 600, {0, 60, 960, 600}},
      {1920, 1080, true, 5, 1600, 1000, {96, 0, 1728, 1080}},
      // Smaller than the picture: multiple 1, then shrunk.
      {200, 150, false, 1, 320, 240, {0, 0, 200, 150}},
      {100, 300, false, 1, 320, 240, {0, 112, 100, 75}},
      {319, 240, false, 1, 320, 240, {0, 0, 319, 239}},
      {160, 100, true, 1, 320, 200, {0, 0, 160, 100}},
      {1, 1, false, 1, 320, 240, {0, 0, 1, 1}},
      // A window with no area (minimised) shows nothing.
      {0, 0, false, 1, 320, 240, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PictureFit fit = fit_picture(c.window_w, c.window_h, c.square);
    SCOPED_TRACE(testing::Message()
                 << c.window_w << "x" << c.window_h << (c.square ? " square" : ""));
    EXPECT_EQ(fit.multiple, c.multiple);
    EXPECT_EQ(fit.scaled_w, c.scaled_w);
    EXPECT_EQ(fit.scaled_h, c.scaled_h);
    EXPECT_EQ(fit.target, c.target)
        << fit.target.x << "," << fit.target.y << " " << fit.target.w << "x" << fit.target.h;
  }
}

// The two steps done the slow way: source pixel value s (a ramp, s * 1000) at
// destination pixel i, nearest to `scaled_len`, then linear to `final_len`.
double reference_value(int source_len, int scaled_len, int final_len, int i) {
  double u = (i + 0.5) * scaled_len / final_len - 0.5;
  u = std::clamp(u, 0.0, static_cast<double>(scaled_len - 1));
  int left = static_cast<int>(std::floor(u));
  int right = std::min(left + 1, scaled_len - 1);
  double t = u - left;
  auto nearest = [&](int x) { return 1000.0 * std::floor((x + 0.5) * source_len / scaled_len); };
  return nearest(left) * (1 - t) + nearest(right) * t;
}

TEST(WindowLetterbox, AxisTapsAreNearestThenLinear) {
  struct Case {
    int source_len, scaled_len, final_len;
  };
  const Case cases[] = {
      {320, 960, 960},    // exact: nearest alone
      {200, 720, 720},    // 4:3 at multiple 3: rows 3 or 4 tall, still no blending
      {320, 1280, 1440},  // 1920 x 1080 across
      {200, 960, 1080},   // 1920 x 1080 down
      {200, 1000, 1080},  // square pixels, 1920 x 1080 down
      {320, 320, 133},    // shrinking
      {200, 240, 75},
  };
  for (const Case& c : cases) {
    std::vector<AxisTap> taps(static_cast<size_t>(c.final_len));
    map_axis(c.source_len, c.scaled_len, taps);
    SCOPED_TRACE(testing::Message()
                 << c.source_len << " -> " << c.scaled_len << " -> " << c.final_len);
    for (int i = 0; i < c.final_len; ++i) {
      const AxisTap& tap = taps[static_cast<size_t>(i)];
      ASSERT_GE(tap.first, 0);
      ASSERT_LT(tap.second, c.source_len);
      double value =
          (1000.0 * tap.first * (kWeightOne - tap.weight) + 1000.0 * tap.second * tap.weight) /
          kWeightOne;
      // 256ths of a step of 1000.
      ASSERT_NEAR(value, reference_value(c.source_len, c.scaled_len, c.final_len, i), 4.0)
          << "pixel " << i;
    }
  }
}

TEST(WindowLetterbox, WholeMultiplesNeedNoBlending) {
  for (int multiple = 1; multiple <= 6; ++multiple) {
    std::vector<AxisTap> taps(static_cast<size_t>(320 * multiple));
    map_axis(320, 320 * multiple, taps);
    for (size_t i = 0; i < taps.size(); ++i) {
      ASSERT_EQ(taps[i], (AxisTap{static_cast<int16_t>(i / multiple),
                                  static_cast<int16_t>(i / multiple), 0}))
          << "multiple " << multiple << " pixel " << i;
    }
  }
}

TEST(WindowLetterbox, ABoundingBoxHoldsBothAndAnEmptyRectangleAddsNothing) {
  struct Case {
    PixelRect a;
    PixelRect b;
    PixelRect box;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},  // the start of a loop
      {{5, 6, 7, 8}, {0, 0, 0, 0}, {5, 6, 7, 8}},
      {{5, 6, 7, 8}, {1, 2, 0, 9}, {5, 6, 7, 8}},  // no width: not at 1, 2
      {{0, 0, 4, 0}, {0, 0, 0, 4}, {0, 0, 0, 0}},
      {{0, 0, 4, 1}, {8, 3, 2, 1}, {0, 0, 10, 4}},     // apart
      {{2, 2, 10, 10}, {4, 4, 2, 2}, {2, 2, 10, 10}},  // one inside the other
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bounding_box(c.a, c.b), c.box) << c.a.x << "," << c.a.y << " " << c.b.x;
  }
}

// The software path's scaler puts exactly the picture into the letterbox rectangle
// and nothing outside it.
TEST(WindowLetterbox, ScalerFillsTheTargetAndOnlyTheTarget) {
  constexpr int kW = 320;
  constexpr int kH = 200;
  std::vector<uint8_t> indices(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) indices[y * kW + x] = static_cast<uint8_t>((x ^ y) & 0xFF);
  }
  pc::PixelPalette colours{};
  for (int i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | static_cast<uint32_t>(i) << 16 | (255u - i) << 8 | (i * 7u & 0xFF);
  }
  constexpr uint32_t kUntouched = 0x12345678;

  struct Case {
    int window_w, window_h;
    bool square;
  };
  for (const Case& c : {Case{960, 720, false}, Case{1000, 700, false}, Case{700, 500, true}}) {
    PictureFit fit = fit_picture(c.window_w, c.window_h, c.square);
    const int pitch_pixels = c.window_w + 3;  // rows padded, as surfaces may be
    std::vector<uint32_t> canvas(static_cast<size_t>(pitch_pixels) * c.window_h, kUntouched);
    SharpScaler scaler;
    scaler.plan(fit, kW, kH);
    scaler.draw(indices.data(), colours, reinterpret_cast<uint8_t*>(canvas.data()),
                pitch_pixels * 4);

    std::vector<AxisTap> columns(static_cast<size_t>(fit.target.w));
    std::vector<AxisTap> rows(static_cast<size_t>(fit.target.h));
    map_axis(kW, fit.scaled_w, columns);
    map_axis(kH, fit.scaled_h, rows);
    SCOPED_TRACE(testing::Message() << c.window_w << "x" << c.window_h);
    for (int y = 0; y < c.window_h; ++y) {
      for (int x = 0; x < c.window_w; ++x) {
        uint32_t pixel = canvas[static_cast<size_t>(y) * pitch_pixels + x];
        int tx = x - fit.target.x;
        int ty = y - fit.target.y;
        if (tx < 0 || ty < 0 || tx >= fit.target.w || ty >= fit.target.h) {
          ASSERT_EQ(pixel, kUntouched) << x << "," << y;
          continue;
        }
        // Each channel: the bilinear mix of the four source pixels the taps name.
        const AxisTap& column = columns[tx];
        const AxisTap& row = rows[ty];
        for (int shift = 0; shift < 32; shift += 8) {
          auto channel = [&](int sx, int sy) {
            return static_cast<double>(colours[indices[sy * kW + sx]] >> shift & 0xFF);
          };
          double wx = column.weight / 256.0;
          double wy = row.weight / 256.0;
          double top =
              channel(column.first, row.first) * (1 - wx) + channel(column.second, row.first) * wx;
          double bottom = channel(column.first, row.second) * (1 - wx) +
                          channel(column.second, row.second) * wx;
          double expected = top * (1 - wy) + bottom * wy;
          ASSERT_NEAR(static_cast<double>(pixel >> shift & 0xFF), expected, 2.0)
              << x << "," << y << " channel at bit " << shift;
        }
      }
    }
  }
}

}  // namespace
}  // namespace host
