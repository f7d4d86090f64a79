#include "tools/icon_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/window_icon.h"

namespace icon {
namespace {

pc::Rgb pixel_at(const std::vector<uint8_t>& rgba, int size, int x, int y) {
  size_t at = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
  return pc::Rgb{rgba[at], rgba[at + 1], rgba[at + 2]};
}

// A palette whose every entry is told apart by its red level alone.
pc::RgbPalette numbered_palette() {
  pc::RgbPalette palette{};
  for (int i = 0; i < 256; ++i) palette[i] = pc::Rgb{static_cast<uint8_t>(i), 7, 9};
  return palette;
}

TEST(ParseRawBitmapTest, ReadsWidthHeightAndPixels) {
  std::string error;
  std::optional<Bitmap> bitmap =
      parse_raw_bitmap(std::string("\x03\x02\x01\x02\x03\x04\x05\xff", 8), &error);
  ASSERT_TRUE(bitmap.has_value()) << error;
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->height, 2);
  EXPECT_EQ(bitmap->pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 255}));
}

TEST(ParseRawBitmapTest, RefusesFilesOfTheWrongLength) {
  struct Case {
    std::string bytes;
    std::string fragment;
  };
  const Case cases[] = {
      {"", "no width and height"},
      {std::string("\x02", 1), "no width and height"},
      {std::string("\x00\x05", 2), "empty"},
      {std::string("\x02\x02\x01\x01\x01", 5), "3 pixel bytes where 2 x 2 needs 4"},
      {std::string("\x01\x01\x01\x01", 4), "2 pixel bytes where 1 x 1 needs 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_raw_bitmap(c.bytes, &error).has_value()) << c.fragment;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

// The game's 32 x 11 logo in each hicolor size: the nearest whole scale, the comet's
// head alone where the whole logo would be under half the icon's width.
TEST(LayoutTest, PlacesTheLogoInEachHicolorSize) {
  struct Case {
    int size;
    int scale, first_column, columns, left, top;
  };
  const Case cases[] =
      {
          {16, 1, 16, 16, 0, 2}, {32, 1, 0, 32, 0, 10},  {48, 2, 8, 24, 0, 13},
          {64, 2, 0, 32, 0, 21}, {128, 4, 0, 32, 0, 42}, {256, 8, 0, 32, 0, 84},
          {40, 1, 0, 32, 4, 14},  // 40 / 32 rounds down: the whole logo, centred
      };
  for (const Case& c : cases) {
    std::optional<Layout> layout = layout_for(c.size, 32, 11);
    ASSERT_TRUE(layout.has_value()) << c.size;
    EXPECT_EQ(layout->scale, c.scale) << c.size;
    EXPECT_EQ(layout->first_column, c.first_column) << c.size;
    EXPECT_EQ(layout->columns, c.columns) << c.size;
    EXPECT_EQ(layout->left, c.left) << c.size;
    EXPECT_EQ(layout->top, c.top) << c.size;
  }
}

TEST(LayoutTest, KeepsATallLogoInsideTheSquare) {
  // 4 x 10 in 24: the width asks for scale 6, the height allows only 2.
  std::optional<Layout> tall = layout_for(24, 4, 10);
  ASSERT_TRUE(tall.has_value());
  EXPECT_EQ(tall->scale, 2);
  EXPECT_EQ(tall->top, 2);
  EXPECT_EQ(tall->left, 8);
  EXPECT_FALSE(layout_for(8, 4, 10).has_value()) << "ten rows cannot fit eight";
  EXPECT_FALSE(layout_for(0, 4, 1).has_value());
}

// A 4 x 2 logo drawn at 8 x 8 (scale 2, top 2): each logo pixel a uniform 2 x 2 block,
// transparent pixels and everything off the logo in colour 0, all opaque.
TEST(DrawIconTest, DrawsEachLogoPixelAsASharpBlockOnColourZero) {
  Bitmap logo{4, 2, {1, 255, 4, 14, 15, 9, 255, 200}};
  std::vector<uint8_t> rgba = draw_icon(logo, numbered_palette(), 8);
  ASSERT_EQ(rgba.size(), 8u * 8u * 4u);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t index = 0;
      if (y >= 2 && y < 6) {
        uint8_t pixel = logo.pixels[(y - 2) / 2 * 4 + x / 2];
        index = pixel == kTransparent ? 0 : pixel;
      }
      EXPECT_EQ(pixel_at(rgba, 8, x, y).red, index) << "x " << x << " y " << y;
      EXPECT_EQ(rgba[(y * 8 + x) * 4 + 3], 255) << "x " << x << " y " << y;
    }
  }
}

TEST(DrawIconTest, ShowsTheRightEndWhenTheWholeLogoWouldBeTooSmall) {
  // At 6 the scale is 2 (6 / 4 rounds up), so 3 columns fit: the logo's last three.
  Bitmap logo{4, 1, {1, 2, 3, 4}};
  std::vector<uint8_t> rgba = draw_icon(logo, numbered_palette(), 6);
  ASSERT_EQ(rgba.size(), 6u * 6u * 4u);
  const uint8_t row_2[] = {2, 2, 3, 3, 4, 4};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(pixel_at(rgba, 6, x, 2).red, row_2[x]) << x;
  EXPECT_EQ(pixel_at(rgba, 6, 0, 1).red, 0);
  EXPECT_EQ(pixel_at(rgba, 6, 0, 4).red, 0);
}

TEST(WindowIconTest, IsTheSixtyFourPixelIconOfTheGamesLogo) {
  std::ifstream in(BROMBEL_SOURCE_DIR "/rawfiler/brombel.raw", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  std::optional<Bitmap> logo = parse_raw_bitmap(bytes, &error);
  ASSERT_TRUE(logo.has_value()) << error;
  std::vector<uint8_t> drawn =
      draw_icon(*logo, pc::to_rgb(pc::vga_default_palette()), host::kWindowIconSize);
  ASSERT_EQ(drawn.size(), host::kWindowIconRgba.size());
  EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), host::kWindowIconRgba.begin()));
  // The comet's white core (logo column 27, row 5) at scale 2 below a 21-row margin.
  pc::Rgb core = pixel_at(drawn, 64, 2 * 27, 21 + 2 * 5);
  EXPECT_EQ(core, (pc::Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace icon
