// The VGA as the game drives it: the BIOS mode switch, the DAC, the retrace bit.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/refresh.h"
#include "platform/services.h"
#include "tests/support/scripted_host.h"

namespace {

TEST(ModeSwitch, Mode13hClearsAllOf64KiBLoadsTheDefaultPaletteAndHomesTheCursor) {
  test::ScriptedHost host;
  test::power_on_13h(host);
  pc::Machine& m = pc::machine();
  m.vga_memory.fill(0xAB);
  m.dac.write_index(1);
  m.dac.write_data(63);
  m.cursor_column = 7;
  m.cursor_row = 3;
  pc::bios_set_video_mode(0x13);
  for (size_t offset = 0; offset < m.vga_memory.size(); ++offset) {
    ASSERT_EQ(m.vga_memory[offset], 0) << "offset " << offset;
  }
  EXPECT_EQ(m.dac.palette()[1].red, 0);
  EXPECT_EQ(m.cursor_column, 0);
  EXPECT_EQ(m.cursor_row, 0);
  EXPECT_EQ(m.video_mode, 0x13);
  pc::bios_set_video_mode(0x0003);
  EXPECT_EQ(m.video_mode, 3);
}

TEST(DefaultPalette, HoldsTheStandardColoursTheGameRelieson) {
  struct Case {
    int index;
    pc::DacEntry colour;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},     {1, {0, 0, 42}},    {4, {42, 0, 0}},     {6, {42, 21, 0}},
      {7, {42, 42, 42}},  {14, {63, 63, 21}}, {15, {63, 63, 63}},  {16, {0, 0, 0}},
      {23, {24, 24, 24}}, {31, {63, 63, 63}}, {32, {0, 0, 63}},    {40, {63, 0, 0}},
      {44, {63, 63, 0}},  {48, {0, 63, 0}},   {52, {0, 63, 63}},   {56, {31, 31, 63}},
      {104, {0, 0, 28}},  {176, {0, 0, 16}},  {247, {11, 12, 16}}, {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  const pc::Palette& palette = pc::vga_default_palette();
  for (const Case& c : cases) {
    const pc::DacEntry& e = palette[c.index];
    EXPECT_EQ(e.red, c.colour.red) << "entry " << c.index;
    EXPECT_EQ(e.green, c.colour.green) << "entry " << c.index;
    EXPECT_EQ(e.blue, c.colour.blue) << "entry " << c.index;
  }
  for (const pc::DacEntry& e : palette) {
    EXPECT_LE(e.red, 63);
    EXPECT_LE(e.green, 63);
    EXPECT_LE(e.blue, 63);
  }
}

TEST(Dac, TakesIndexThenRedGreenBlueKeepingSixBitsAndMovesOnAfterBlue) {
  test::ScriptedHost host;
  test::power_on_13h(host);
  pc::outportb(0x3C8, 254);
  const uint8_t bytes[] = {64, 127, 0x3F, 1, 2, 3, 200, 201, 202};
  for (uint8_t b : bytes) pc::outportb(0x3C9, b);
  const pc::Palette& p = pc::machine().dac.palette();
  EXPECT_EQ(p[254].red, 0);     // 64 keeps no low bits: black
  EXPECT_EQ(p[254].green, 63);  // 127: full
  EXPECT_EQ(p[254].blue, 63);
  EXPECT_EQ(p[255].red, 1);
  EXPECT_EQ(p[255].green, 2);
  EXPECT_EQ(p[255].blue, 3);
  EXPECT_EQ(p[0].red, 200 & 63);  // the index wraps from 255 to 0
  EXPECT_EQ(p[0].green, 201 & 63);
  EXPECT_EQ(p[0].blue, 202 & 63);
  // A new index starts a new red-green-blue sequence, even mid-entry.
  pc::outportb(0x3C8, 10);
  pc::outportb(0x3C9, 5);
  pc::outportb(0x3C8, 20);
  pc::outportb(0x3C9, 6);
  EXPECT_EQ(p[10].red, 5);
  EXPECT_EQ(p[20].red, 6);
}

TEST(Dac, SixBitLevelsBecomeEightBitByRounding) {
  for (int v = 0; v < 64; ++v) {
    int exact = static_cast<int>(v * 255.0 / 63.0 + 0.5);
    EXPECT_EQ(pc::dac_to_8bit(static_cast<uint8_t>(v)), exact) << "level " << v;
  }
  EXPECT_EQ(pc::dac_to_8bit(0), 0);
  EXPECT_EQ(pc::dac_to_8bit(42), 170);
  EXPECT_EQ(pc::dac_to_8bit(63), 255);
}

// The retrace bit goes on and off once a frame, 70 times a second.
TEST(InputStatus, RetraceBitFollowsSeventyFramesASecond) {
  using T = pc::RefreshTiming;
  struct Case {
    uint64_t t_us;
    bool in_retrace;
  };
  const Case cases[] = {
      {0, true},     {T::kRetraceUs - 1, true},      {T::kRetraceUs, false}, {14285, false},
      {14286, true}, {14286 + T::kRetraceUs, false}, {1'000'000, true},      {999'999, false},
  };
  for (const Case& c : cases) EXPECT_EQ(T::in_retrace(c.t_us), c.in_retrace) << c.t_us;
  // 70 retraces in a second, however the microseconds fall.
  int starts = 0;
  for (uint64_t t = 1; t <= 1'000'000; ++t) starts += T::in_retrace(t) && !T::in_retrace(t - 1);
  EXPECT_EQ(starts, 70);
}

// A read that comes before the bit can have changed waits for the change: what it
// answers is the bit at the time that wait returns, and a read after delay() is the bit
// of the time the delay ended, whatever the clock read when either wait began.
TEST(InputStatus, TheRetraceBitReadAfterAWaitIsTheBitOfTheTimeItReturnsAt) {
  using T = pc::RefreshTiming;
  const uint64_t start_times_us[] = {0, 63, 64, 7000, 14285, 14286, 14349, 14350};
  // Before each read, the delay in ms the game makes first; 0: none, the reads back to back.
  const uint32_t delays_ms[] = {0, 0, 0, 1, 0, 0, 10, 0, 14, 0, 0, 0};
  for (uint64_t start_us : start_times_us) {
    test::ScriptedHost host;
    test::power_on_13h(host);
    host.clock_us = start_us;
    for (size_t step = 0; step < std::size(delays_ms); ++step) {
      if (delays_ms[step] > 0) pc::delay(delays_ms[step]);
      const bool bit = (pc::inportb(pc::kInputStatusPort) & pc::kRetraceBit) != 0;
      EXPECT_EQ(bit, T::in_retrace(host.clock_us))
          << "from " << start_us << " us, read " << step << " at " << host.clock_us << " us";
    }
  }
}

}  // namespace
