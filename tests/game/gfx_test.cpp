// GFX on the mode 13h frame buffer: addressing with 16-bit wrap, signed read-back,
// bitmaps with 255 transparent.
#include "src/GFX.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "tests/support/scripted_host.h"

namespace {

class Gfx : public ::testing::Test {
 protected:
  // PutPixel, GetPixel and at() all act on the one pc::machine(), so it is powered on again before
  // each test.
  void SetUp() override { test::power_on_13h(host); }
  // Reads the stored byte directly, unsigned and without GetPixel, so an addressing error common
  // to PutPixel and GetPixel still shows.
  uint8_t at(int offset) const { return pc::machine().vga_memory[offset]; }
  test::ScriptedHost host;
};

TEST_F(Gfx, PixelAddressIs320YPlusXModulo65536) {
  struct Case {
    int16_t x, y;
    int offset;
  };
  // (0, 205) is 65600 - 65536 = 64, (256, 204) is exactly 65536 and so 0, and (0, -1) is 65536 -
  // 320 = 65216. (160, 108) gives 34720, which has to count as unsigned although it is above
  // 32767.
  const Case cases[] = {
      {0, 0, 0},       {319, 199, 63999}, {-1, 1, 319},      {320, 0, 320},
      {0, 200, 64000}, {0, 205, 64},      {256, 204, 0},     {0, -1, 65216},
      {0, -4, 64256},  {0, -5, 63936},    {160, 108, 34720}, {-32768, 0, 32768},
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    PutPixel(c.x, c.y, 9);
    EXPECT_EQ(at(c.offset), 9) << "(" << c.x << ", " << c.y << ")";
    EXPECT_EQ(GetPixel(c.x, c.y), 9);
  }
}

TEST_F(Gfx, HiddenTailKeepsWhatIsWrittenAndNothingVisibleChanges) {
  PutPixel(0, 200, 77);
  // (0, 200) is offset 64000, one past the last visible pixel (319, 199) at 63999.
  for (int offset = 0; offset < pc::kVisibleBytes; ++offset) ASSERT_EQ(at(offset), 0);
  EXPECT_EQ(GetPixel(0, 200), 77);
}

TEST_F(Gfx, ReadBackIsASignedByte) {
  struct Case {
    uint8_t stored;
    int8_t read;
  };
  // From 128 up the value read is the stored one less 256: 200 comes back as -56.
  const Case cases[] = {{0, 0}, {127, 127}, {128, -128}, {200, -56}, {255, -1}};
  for (const Case& c : cases) {
    PutPixel(5, 5, static_cast<int8_t>(c.stored));
    EXPECT_EQ(GetPixel(5, 5), c.read);
    EXPECT_EQ(at(5 * 320 + 5), c.stored);
  }
}

TEST_F(Gfx, PutBmpSkips255AndDrawsRowsFromTheTop) {
  const uint8_t bitmap[] = {1, 255, 3, 4, 5, 255};  // 3 x 2
  // These two pixels lie under the bitmap's 255s, at indexes 1 and 5 (y * 3 + x). Their own values
  // must survive, which a 255 drawn as 0 or as itself would not allow.
  PutPixel(11, 20, 99);
  PutPixel(12, 21, 98);
  PutBmp(10, 20, bitmap, 3, 2);
  EXPECT_EQ(GetPixel(10, 20), 1);
  EXPECT_EQ(GetPixel(11, 20), 99);  // transparent
  EXPECT_EQ(GetPixel(12, 20), 3);
  EXPECT_EQ(GetPixel(10, 21), 4);
  EXPECT_EQ(GetPixel(11, 21), 5);
  EXPECT_EQ(GetPixel(12, 21), 98);
}

TEST_F(Gfx, PutBmpOfNothingOrOnlyTransparentLeavesTheScreen) {
  const std::vector<uint8_t> clear(16, 255);
  PutPixel(1, 1, 42);
  // A copy of the whole window, hidden tail included, so a stray write outside the 4 x 4 area is
  // noticed too.
  std::array<uint8_t, pc::kVgaWindowBytes> before = pc::machine().vga_memory;
  PutBmp(0, 0, clear.data(), 4, 4);
  PutBmp(0, 0, clear.data(), 0, 4);
  PutBmp(0, 0, clear.data(), 4, 0);
  EXPECT_EQ(pc::machine().vga_memory, before);
}

TEST_F(Gfx, GetBmpThenPutBmpRestoresExceptWhere255Was) {
  // Fills 3 x 2 pixels with 250 to 255 in row order, which puts the 255 at (2, 1).
  for (int16_t i = 0; i < 6; ++i) PutPixel(i % 3, i / 3, static_cast<int8_t>(250 + i));
  int8_t saved[6];
  GetBmp(0, 0, saved, 3, 2);
  EXPECT_EQ(saved[0], static_cast<int8_t>(250));
  EXPECT_EQ(saved[5], static_cast<int8_t>(255));  // 255 is copied like any value
  // 7 is none of the saved values, so a pixel that still reads 7 was not written by PutBmp.
  pc::machine().vga_memory.fill(7);
  PutBmp(0, 0, reinterpret_cast<const uint8_t*>(saved), 3, 2);
  EXPECT_EQ(GetPixel(0, 0), static_cast<int8_t>(250));
  EXPECT_EQ(GetPixel(1, 1), static_cast<int8_t>(254));
  EXPECT_EQ(GetPixel(2, 1), 7);  // the 255 was skipped
}

TEST(Swap, ExchangesTwoValues) {
  int16_t a = -3, b = 12;
  Swap(&a, &b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
}

}  // namespace
