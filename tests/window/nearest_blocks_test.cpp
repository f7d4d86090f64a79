// Where the window's scaling is nearest neighbour alone, the display server copies
// each pixel of the picture into its block of the window: the blocks must be exactly
// what the sharp scaler draws, and a rectangle's covering exactly the window pixels
// that show that rectangle.
#include "hosts/window/nearest_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "hosts/window/sharp_scaler.h"
#include "platform/vga.h"

namespace host {
namespace {

constexpr int kW = pc::kScreenWidth;
constexpr int kH = pc::kScreenHeight;

struct Geometry {
  const char* name;
  int window_w;
  int window_h;
  bool square_pixels;
  // True where the whole-multiple size already equals the target. 960 x 720 is exactly multiple 3,
  // while 1920 x 1080 scales to 1280 x 960 and then needs a smooth step to 1440 x 1080.
  bool nearest_only;
};

const Geometry kGeometries[] = {
    {"the size the window opens at", 960, 720, false, true},
    {"one pixel a pixel", 320, 200, true, true},
    {"twice, square", 640, 400, true, true},
    {"four times, 4:3", 1280, 960, false, true},
    {"a multiple with bars beside", 1100, 720, false, true},
    {"full HD, a smooth step", 1920, 1080, false, false},
    {"between two multiples", 1000, 750, false, false},
    {"smaller than the picture", 200, 150, false, false},
};

TEST(WindowNearestBlocks, AreWhatTheSharpScalerDrawsWhereItDoesNotBlend) {
  std::mt19937 random(3);
  std::vector<uint8_t> picture(static_cast<size_t>(kW) * kH);
  for (uint8_t& index : picture) index = static_cast<uint8_t>(random());
  pc::PixelPalette colours{};
  // The sums rise with i and stay within 32 bits, so the entries all differ (entry 1 is 0x415263)
  // and a wrong index cannot pass as the right colour.
  for (uint32_t i = 0; i < colours.size(); ++i) colours[i] = 0x010203u * i + 0x405060u;

  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(g.name);
    const PictureFit fit = fit_picture(g.window_w, g.window_h, g.square_pixels);
    const std::optional<NearestBlocks> blocks = NearestBlocks::of(fit, kW, kH);
    ASSERT_EQ(blocks.has_value(), g.nearest_only);
    // The blending geometries end here: they only have to yield no blocks, and the optional is
    // empty.
    if (!blocks) continue;
    EXPECT_EQ(blocks->target(), fit.target);
    std::vector<uint32_t> window(static_cast<size_t>(g.window_w) * g.window_h);
    SharpScaler scaler;
    scaler.plan(fit, kW, kH);
    scaler.draw(picture.data(), colours, reinterpret_cast<uint8_t*>(window.data()), g.window_w * 4);
    for (int y = 0; y < fit.target.h; ++y) {
      for (int x = 0; x < fit.target.w; ++x) {
        // source_row and source_column count from the target's corner, not the window's. At 1100 x
        // 720 the target starts at column 70, so x = 0 is compared with window column 70.
        const uint8_t index =
            picture[static_cast<size_t>(blocks->source_row(y)) * kW + blocks->source_column(x)];
        const uint32_t drawn =
            window[static_cast<size_t>(fit.target.y + y) * g.window_w + fit.target.x + x];
        ASSERT_EQ(drawn, colours[index]) << x << "," << y;
      }
    }
  }
}

TEST(WindowNearestBlocks, CoverExactlyThePixelsThatShowARectangle) {
  // Single pixels at opposite corners, the whole picture, thin strips and odd offsets. At 960 x
  // 720 a picture row is 3.6 window rows, so row 0 takes window rows 0 to 3 and row 1 only 4 to 6;
  // a fixed block height would miss.
  const PixelRect kRects[] = {
      {0, 0, 1, 1},    {kW - 1, kH - 1, 1, 1}, {0, 0, kW, kH},       {1, 57, 171, 1},
      {100, 0, 1, kH}, {13, 17, 29, 83},       {kW - 8, 190, 8, 10},
  };
  for (const Geometry& g : kGeometries) {
    if (!g.nearest_only) continue;
    SCOPED_TRACE(g.name);
    const std::optional<NearestBlocks> blocks =
        NearestBlocks::of(fit_picture(g.window_w, g.window_h, g.square_pixels), kW, kH);
    ASSERT_TRUE(blocks.has_value());
    const PixelRect& t = blocks->target();
    for (const PixelRect& r : kRects) {
      SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
      // The result is in window coordinates, bars included, so the target's offset is added to x
      // and y before comparing.
      const PixelRect c = blocks->covering(r);
      for (int y = 0; y < t.h; ++y) {
        for (int x = 0; x < t.w; ++x) {
          const int sx = blocks->source_column(x);
          const int sy = blocks->source_row(y);
          const bool shows = sx >= r.x && sx < r.x + r.w && sy >= r.y && sy < r.y + r.h;
          const int wx = t.x + x;
          const int wy = t.y + y;
          const bool covered = wx >= c.x && wx < c.x + c.w && wy >= c.y && wy < c.y + c.h;
          // Equality tests both directions: a pixel left out fails as surely as one too many.
          ASSERT_EQ(covered, shows) << "window pixel " << wx << "," << wy;
        }
      }
    }
    // Nothing of the picture: nothing of the window.
    for (const PixelRect& r : {PixelRect{0, 0, 0, 5}, PixelRect{-1, 0, 2, 2},
                               PixelRect{kW - 1, 0, 2, 1}, PixelRect{0, kH, 1, 1}}) {
      // A rectangle reaching past the picture's edge gives an empty result and is not clipped:
      // {-1, 0, 2, 2} overlaps column 0 and still covers nothing.
      EXPECT_EQ(blocks->covering(r), PixelRect{});
    }
  }
}

// A run extends a rectangle only if x and width match and it starts on the row just below the
// rectangle's end. Otherwise it opens a new one. Rectangles come out in the order of their first
// runs, so one that grows to three rows keeps its place ahead of a later neighbour.
TEST(WindowRunJoiner, PutsARunRightUnderOneOfTheSameColumnsIntoItsRectangle) {
  struct Case {
    const char* name;
    // In each case the runs are one row tall and listed top to bottom, left to right within a row.
    std::vector<PixelRect> runs;
    std::vector<PixelRect> joined;
  };
  const Case cases[] = {
      {"three under one another", {{0, 0, 8, 1}, {0, 1, 8, 1}, {0, 2, 8, 1}}, {{0, 0, 8, 3}}},
      {"a word along", {{0, 0, 8, 1}, {8, 1, 8, 1}}, {{0, 0, 8, 1}, {8, 1, 8, 1}}},
      {"wider below", {{0, 0, 8, 1}, {0, 1, 16, 1}}, {{0, 0, 8, 1}, {0, 1, 16, 1}}},
      {"a row between", {{0, 0, 8, 1}, {0, 2, 8, 1}}, {{0, 0, 8, 1}, {0, 2, 8, 1}}},
      {"two columns, two rows",
       {{0, 0, 8, 1}, {16, 0, 8, 1}, {0, 1, 8, 1}, {16, 1, 8, 1}},
       {{0, 0, 8, 2}, {16, 0, 8, 2}}},
      {"only the middle one goes on",
       {{0, 0, 8, 1}, {16, 0, 8, 1}, {32, 0, 8, 1}, {16, 1, 8, 1}, {16, 2, 8, 1}, {40, 2, 8, 1}},
       {{0, 0, 8, 1}, {16, 0, 8, 3}, {32, 0, 8, 1}, {40, 2, 8, 1}}},
      {"broken off by a row without it",
       {{0, 0, 8, 1}, {0, 1, 8, 1}, {8, 2, 8, 1}, {0, 3, 8, 1}},
       {{0, 0, 8, 2}, {8, 2, 8, 1}, {0, 3, 8, 1}}},
  };
  RunJoiner joiner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(joiner.join(c.runs), c.joined);  // each call on its own: none of the last
  }
  // Called after joins that left rectangles behind, so an empty list must also clear the previous
  // result.
  EXPECT_TRUE(joiner.join({}).empty());
}

}  // namespace
}  // namespace host
