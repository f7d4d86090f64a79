/*
 * Holds the glyphs from glyph_for to the rules of the font, reading each as one byte per row with
 * the leftmost pixel in the highest bit. Sweeps over the codes check which glyphs are empty and
 * that no two printable ones are alike. Letter groups are then held to common lines: the bottom
 * row is for descenders, and the top two rows stay clear above short letters. The last tests pin
 * single drawings and their symmetry, partly through mirror_about_column_3. The tests share no
 * state, so their order is free.
 */
#include "platform/font8x8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace pc {
namespace {

constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr int kBottomRow = kGlyphSize - 1;

bool is_empty(const Glyph& glyph) {
  for (uint8_t row : glyph) {
    if (row != 0) {
      return false;
    }
  }
  return true;
}

// Mirrors a row left to right about column 3, the centre of the seven columns glyphs may use.
uint8_t mirror_about_column_3(uint8_t row) {
  uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (row & (1u << bit)) {
      reversed = static_cast<uint8_t>(reversed | (0x80u >> bit));
    }
  }
  // Reversing all eight bits mirrors between columns 3 and 4, and the shift moves the axis onto
  // column 3. For example 0b00110000 reverses to 0b00001100 and shifts to 0b00011000, so column 2
  // lands on 4 and 3 stays. A pixel in column 7 would be shifted out and lost.
  return static_cast<uint8_t>(reversed << 1);
}

TEST(Font8x8Test, SpaceIsEmpty) { EXPECT_TRUE(is_empty(glyph_for(' '))); }

TEST(Font8x8Test, EveryOtherPrintableCharacterHasPixels) {
  for (int code = kFirstPrintable + 1; code <= kLastPrintable; ++code) {
    EXPECT_FALSE(is_empty(glyph_for(static_cast<uint8_t>(code)))) << "code " << code;
  }
}

TEST(Font8x8Test, ControlCodesAreEmpty) {
  for (int code = 0; code < kFirstPrintable; ++code) {
    EXPECT_TRUE(is_empty(glyph_for(static_cast<uint8_t>(code)))) << "code " << code;
  }
}

TEST(Font8x8Test, CodesFrom127UpAreEmpty) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = kLastPrintable + 1; code <= 255; ++code) {
    EXPECT_TRUE(is_empty(glyph_for(static_cast<uint8_t>(code)))) << "code " << code;
  }
}

TEST(Font8x8Test, PrintableGlyphsAreAllDifferent) {
  for (int a = kFirstPrintable; a <= kLastPrintable; ++a) {
    // Starting after `a` compares each pair once and never a glyph with itself.
    for (int b = a + 1; b <= kLastPrintable; ++b) {
      EXPECT_NE(glyph_for(static_cast<uint8_t>(a)), glyph_for(static_cast<uint8_t>(b)))
          << "'" << static_cast<char>(a) << "' and '" << static_cast<char>(b) << "'";
    }
  }
}

TEST(Font8x8Test, RightmostColumnIsAlwaysClear) {
  for (int code = 0; code <= 255; ++code) {
    for (int row = 0; row < kGlyphSize; ++row) {
      // Bit 0 is column 7, which keeps a gap between characters in neighbouring cells.
      EXPECT_EQ(glyph_for(static_cast<uint8_t>(code))[row] & 0x01, 0)
          << "code " << code << " row " << row;
    }
  }
}

TEST(Font8x8Test, CapitalsAndDigitsLeaveBottomRowClear) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    EXPECT_EQ(glyph_for(static_cast<uint8_t>(c))[kBottomRow], 0) << c;
  }
  for (char c = '0'; c <= '9'; ++c) {
    EXPECT_EQ(glyph_for(static_cast<uint8_t>(c))[kBottomRow], 0) << c;
  }
}

TEST(Font8x8Test, DescendersReachBottomRow) {
  for (char c : std::string_view("gjpqy")) {
    EXPECT_NE(glyph_for(static_cast<uint8_t>(c))[kBottomRow], 0) << c;
  }
  // These 21 letters and the five above make up the whole alphabet, so a letter moved out of one
  // list belongs in the other.
  for (char c : std::string_view("abcdefhiklmnorstuvwxz")) {
    EXPECT_EQ(glyph_for(static_cast<uint8_t>(c))[kBottomRow], 0) << c;
  }
}

TEST(Font8x8Test, ShortLowercaseLettersStayBelowAscenderRows) {
  for (char c : std::string_view("acegmnopqrsuvwxyz")) {
    const Glyph& glyph = glyph_for(static_cast<uint8_t>(c));
    EXPECT_EQ(glyph[0], 0) << c;
    EXPECT_EQ(glyph[1], 0) << c;
    // Row 2 must have pixels, so all these letters reach the same height.
    EXPECT_NE(glyph[2], 0) << c;
  }
}

TEST(Font8x8Test, CapitalAMatchesItsDrawing) {
  const Glyph& a = glyph_for('A');
  EXPECT_EQ(a[0], 0b00110000);  // "..##...."
  EXPECT_EQ(a[2], 0b10000100);  // "#....#.."
  EXPECT_EQ(a[4], 0b11111100);  // "######.."
  EXPECT_EQ(a[6], 0b10000100);  // "#....#.."
  EXPECT_EQ(a[7], 0);
}

TEST(Font8x8Test, CapitalIIsSymmetric) {
  const Glyph& i = glyph_for('I');
  for (int row = 0; row < kBottomRow; ++row) {
    // Only rows 0 to 6 are mirrored, about row 3: row 0 pairs with 6 and row 2 with 4.
    EXPECT_EQ(i[row], i[kBottomRow - 1 - row]) << "row " << row;
    EXPECT_EQ(mirror_about_column_3(i[row]), i[row]) << "row " << row;
  }
  EXPECT_EQ(i[0], 0b00111000);  // "..###..."
  EXPECT_EQ(i[3], 0b00010000);  // "...#...."
}

TEST(Font8x8Test, VerticalBarIsOneStraightColumn) {
  const Glyph& bar = glyph_for('|');
  for (int row = 0; row < kBottomRow; ++row) {
    EXPECT_EQ(bar[row], 0b00010000) << "row " << row;
  }
  EXPECT_EQ(bar[kBottomRow], 0);
}

TEST(Font8x8Test, SlashesMirrorEachOther) {
  const Glyph& slash = glyph_for('/');
  const Glyph& backslash = glyph_for('\\');
  for (int row = 0; row < kGlyphSize; ++row) {
    EXPECT_EQ(mirror_about_column_3(slash[row]), backslash[row]) << "row " << row;
  }
}

}  // namespace
}  // namespace pc
