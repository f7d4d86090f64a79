// The DAC's colours as every picture gets them: each level through dac_to_8bit, packed
// where a host's pixel keeps it, and worked out again whenever the DAC changed.
#include "platform/palette_rgb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/vga.h"

namespace {

// A palette in which every channel takes every one of the 64 levels, each level in
// another entry for red, green and blue, so a swapped channel shows.
pc::Palette all_levels() {
  pc::Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = pc::DacEntry{static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 5 + 17) % 64),
                              static_cast<uint8_t>(63 - i % 64)};
  }
  return palette;
}

// Where a pixel format keeps a channel: `bits` wide from bit `at`.
struct Field {
  int at, bits;
};

uint32_t field_of(uint32_t pixel, Field f) { return pixel >> f.at & ((1u << f.bits) - 1); }

TEST(PaletteRgb, EveryLevelOfEveryChannelIsDacTo8bit) {
  pc::Dac dac;
  dac.load(all_levels());
  pc::PaletteRgb colours;
  const pc::RgbPalette& rgb = colours.rgb(dac);
  for (size_t i = 0; i < rgb.size(); ++i) {
    const pc::DacEntry& entry = dac.palette()[i];
    EXPECT_EQ(rgb[i].red, pc::dac_to_8bit(entry.red)) << "entry " << i;
    EXPECT_EQ(rgb[i].green, pc::dac_to_8bit(entry.green)) << "entry " << i;
    EXPECT_EQ(rgb[i].blue, pc::dac_to_8bit(entry.blue)) << "entry " << i;
  }
  EXPECT_EQ(pc::to_rgb(dac.palette()), rgb);  // a palette that is no DAC's, the same way
}

TEST(PaletteRgb, PacksEachChannelIntoItsFieldAndSetsTheAlphaBits) {
  struct Case {
    std::string name;
    pc::PixelLayout layout;
    Field red, green, blue;
    uint32_t alpha;
  };
  const Case cases[] = {
      // The page's canvas: the bytes red, green, blue, alpha in memory, little-endian.
      {"canvas RGBA bytes", {0, 8, 16, 0, 0, 0, 0xFF000000u}, {0, 8}, {8, 8}, {16, 8}, 0xFF000000u},
      {"ARGB8888", {16, 8, 0, 0, 0, 0, 0xFF000000u}, {16, 8}, {8, 8}, {0, 8}, 0xFF000000u},
      {"XRGB8888", {16, 8, 0, 0, 0, 0, 0}, {16, 8}, {8, 8}, {0, 8}, 0},
      {"RGBA8888", {24, 16, 8, 0, 0, 0, 0xFFu}, {24, 8}, {16, 8}, {8, 8}, 0xFFu},
      // Narrower channels keep their top bits.
      {"RGB565", {11, 5, 0, 3, 2, 3, 0}, {11, 5}, {5, 6}, {0, 5}, 0},
  };
  pc::Dac dac;
  dac.load(all_levels());
  for (const Case& c : cases) {
    pc::PaletteRgb colours;
    const pc::PixelPalette& pixels = colours.pixels(dac, c.layout);
    const uint32_t fields = (((1u << c.red.bits) - 1) << c.red.at) |
                            (((1u << c.green.bits) - 1) << c.green.at) |
                            (((1u << c.blue.bits) - 1) << c.blue.at);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const pc::DacEntry& entry = dac.palette()[i];
      const uint32_t pixel = pixels[i];
      ASSERT_EQ(field_of(pixel, c.red), pc::dac_to_8bit(entry.red) >> (8 - c.red.bits))
          << c.name << " entry " << i;
      ASSERT_EQ(field_of(pixel, c.green), pc::dac_to_8bit(entry.green) >> (8 - c.green.bits))
          << c.name << " entry " << i;
      ASSERT_EQ(field_of(pixel, c.blue), pc::dac_to_8bit(entry.blue) >> (8 - c.blue.bits))
          << c.name << " entry " << i;
      ASSERT_EQ(pixel & ~fields, c.alpha) << c.name << " entry " << i;
    }
  }
}

TEST(PaletteRgb, APaletteWriteShowsInTheNextConversion) {
  constexpr pc::PixelLayout kArgb{16, 8, 0, 0, 0, 0, 0xFF000000u};
  pc::Dac dac;
  dac.load(pc::vga_default_palette());
  pc::PaletteRgb colours;
  ASSERT_EQ(colours.pixels(dac, kArgb)[4], 0xFFAA0000u);  // the BIOS red, 42 of 63
  ASSERT_EQ(colours.rgb(dac)[4], (pc::Rgb{170, 0, 0}));

  // Only the red of entry 4 so far: the DAC counts each byte as a change.
  dac.write_index(4);
  dac.write_data(63);
  EXPECT_EQ(colours.pixels(dac, kArgb)[4], 0xFFFF0000u);
  EXPECT_EQ(colours.rgb(dac)[4], (pc::Rgb{255, 0, 0}));
  dac.write_data(21);
  dac.write_data(63);
  EXPECT_EQ(colours.rgb(dac)[4], (pc::Rgb{255, 85, 255}));
  EXPECT_EQ(colours.pixels(dac, kArgb)[4], 0xFFFF55FFu);

  dac.load(pc::vga_default_palette());
  EXPECT_EQ(colours.pixels(dac, kArgb)[4], 0xFFAA0000u);
  // Another layout packs the same colours anew.
  EXPECT_EQ(colours.pixels(dac, {0, 8, 16, 0, 0, 0, 0xFF000000u})[4], 0xFF0000AAu);
}

// The colours are kept by the DAC's count of changes alone: a DAC at the same count
// gets the kept colours, until they are forgotten.
TEST(PaletteRgb, KeepsTheColoursUntilTheGenerationMovesOrTheyAreForgotten) {
  constexpr pc::PixelLayout kArgb{16, 8, 0, 0, 0, 0, 0xFF000000u};
  pc::Palette red{};
  red[1] = pc::DacEntry{63, 0, 0};
  pc::Palette blue{};
  blue[1] = pc::DacEntry{0, 0, 63};
  pc::Dac first;
  first.load(red);
  pc::Dac second;
  second.load(blue);
  ASSERT_EQ(first.generation(), second.generation());

  pc::PaletteRgb colours;
  ASSERT_EQ(colours.rgb(first)[1], (pc::Rgb{255, 0, 0}));
  ASSERT_EQ(colours.pixels(first, kArgb)[1], 0xFFFF0000u);
  EXPECT_EQ(colours.rgb(second)[1], (pc::Rgb{255, 0, 0}));
  EXPECT_EQ(colours.pixels(second, kArgb)[1], 0xFFFF0000u);
  colours.forget();
  EXPECT_EQ(colours.rgb(second)[1], (pc::Rgb{0, 0, 255}));
  EXPECT_EQ(colours.pixels(second, kArgb)[1], 0xFF0000FFu);
}

}  // namespace
