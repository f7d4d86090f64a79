// The world-to-screen projection as the objects use it, the depth guard, pixel addressing
// from projected floats, and the random generator with its seeding.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/services.h"
#include "src/GFX.h"
#include "src/MAIN.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_host.h"

namespace {

using test::offset_of;

class Projection : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }

  uint8_t& at(int x, int y) { return pc::machine().vga_memory[offset_of(x, y)]; }
  uint8_t& at_offset(int offset) { return pc::machine().vga_memory[offset]; }

  std::vector<int> nonzero() const { return test::nonzero_offsets(); }

  // An enemy shrunk to one point, placed so that its next plot() draws at depth z.
  static MyFirstEnemy point_at(float x, float y, float z) {
    MyFirstEnemy enemy(x, y, z + 3.0f, 1);
    for (auto& point : enemy.points) point = {0.0f, 0.0f, 0.0f};
    return enemy;
  }

  // A star field whose stars all wait at the far top-left corner, where every one of them
  // projects above the play area for its whole life and so never draws.
  static std::unique_ptr<stars> parked_field() {
    auto field = std::make_unique<stars>();
    for (auto& star : field->star) star = {-320, -200, 255};
    return field;
  }

  test::ScriptedHost host;
};

TEST_F(Projection, APointIsDrawnOnlyInsideThePlayArea) {
  struct Case {
    float x, y;  // at depth 0, where one world unit is one pixel
    bool drawn;
    int column, row;
  };
  const Case cases[] = {
      {10.0f, 20.0f, true, 170, 128},   // (x + 160, y + 108)
      {159.0f, 0.0f, true, 319, 108},   // x2D = 319.0: the last column
      {159.5f, 0.0f, false, 0, 0},      // 319.5 would truncate to 319
      {-160.0f, 0.0f, true, 0, 108},    // x2D = 0.0
      {-160.5f, 0.0f, false, 0, 0},     // -0.5 would truncate to 0
      {0.0f, -92.0f, true, 160, 16},    // y2D = 16.0: the first play row
      {0.0f, -92.1f, false, 0, 0},      // 15.9: the banner's rows
      {0.0f, 91.0f, true, 160, 199},    // y2D = 199.0: the last row
      {0.0f, 91.5f, false, 0, 0},       // 199.5
      {-147.1f, 0.99f, true, 12, 108},  // (12.9, 108.99) truncate to (12, 108)
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    MyFirstEnemy enemy = point_at(c.x, c.y, 0.0f);
    enemy.plot();
    std::vector<int> expected;
    if (c.drawn) expected.push_back(offset_of(c.column, c.row));
    EXPECT_EQ(nonzero(), expected) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST_F(Projection, APointOnTheAxisLandsOnTheCentreAtEveryDepth) {
  // -256 is only reached through the guard; -300 lies behind the eye.
  for (float z : {255.0f, 100.0f, 0.0f, -100.0f, -255.0f, -256.0f, -258.0f, -300.0f}) {
    pc::machine().vga_memory.fill(0);
    MyFirstEnemy enemy = point_at(0.0f, 0.0f, z);
    enemy.plot();
    EXPECT_EQ(nonzero(), std::vector<int>{offset_of(160, 108)}) << "depth " << z;
  }
}

TEST_F(Projection, AtTheFarLimitTheCornerOfTheFieldFallsJustOffTheScreen) {
  MyFirstEnemy enemy = point_at(-320.0f, -200.0f, 255.0f);
  enemy.plot();
  EXPECT_NEAR(enemy.x2D, -0.3131f, 1e-4);  // scale 256 / 511, just over a half
  EXPECT_NEAR(enemy.y2D, 7.8043f, 1e-4);
  EXPECT_TRUE(nonzero().empty());
}

TEST_F(Projection, TheStarsTurnDepthMinus256IntoMinus257) {
  // A star that steps onto -256 is projected as if at -257: (x, y) goes to
  // (160 - 256 x, 108 - 256 y) instead of dividing by zero.
  auto field = parked_field();
  field->star[499] = {1, 0, -253};
  field->plot();
  EXPECT_EQ(field->x2D, -96.0f);
  EXPECT_EQ(field->y2D, 108.0f);
  EXPECT_EQ(field->star[499].z, 255);  // and, being past the eye, it starts again far away

  // One that starts at exactly -256 takes its first erase test at the guarded projection
  // (-96, -148), which the frame buffer wraps to (160, 56).
  field = parked_field();
  field->star[0] = {1, 1, -256};
  at(160, 56) = 200;
  field->plot();
  EXPECT_EQ(at(160, 56), 0);
}

TEST_F(Projection, PixelCoordinatesAreTruncatedTowardZeroThrough32Bits) {
  struct Case {
    float value;
    int16_t pixel;
  };
  const Case cases[] = {
      {12.9f, 12},       {-0.7f, 0},         {108.99f, 108},    {319.99f, 319}, {-1.5f, -1},
      {81824.0f, 16288}, {-40672.0f, 24864}, {82000.5f, 16464}, {65535.9f, -1}, {32768.0f, -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(ToPixel(c.value), c.pixel) << c.value;
}

TEST_F(Projection, AShotJustLeftOfTheScreenIsAddressedInColumnZero) {
  // Without a bounds test the shot's pixel comes straight from truncation: -0.7 is
  // column 0 of its own row, not column 319 of the row above.
  shot s;
  s.newvalue(-160.7f, 0.0f, 0.0f, 2);
  s.plot();
  EXPECT_NEAR(s.x2D, -0.7f, 1e-4);
  EXPECT_EQ(nonzero(), std::vector<int>{offset_of(0, 108)});
}

TEST_F(Projection, AStarBesideTheEyeErasesWhereTheLow16BitsOfItsPixelPoint) {
  // One unit in front of the eye, 319 units to the right: x2D = 81824, whose low 16 bits
  // are 16288, so its erase test next frame reads (16288, 108), offset 50848.
  auto field = parked_field();
  field->star[0] = {319, 0, -252};
  field->plot();
  ASSERT_EQ(field->star[0].z, -255);
  ASSERT_EQ(at_offset(50848), 0);  // too far out to be drawn
  at_offset(50848) = 200;
  field->plot();
  EXPECT_EQ(at_offset(50848), 0);
}

// The generator.

class Generator : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }

  // The state from which the next rand() returns `value`: the one whose successor is
  // value << 16, found by running the step backwards with the multiplier's inverse.
  static uint32_t state_before(int value) {
    constexpr uint32_t kMultiplier = 22695477u;
    uint32_t inverse = kMultiplier;  // Newton's iteration: the correct low bits double
    for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
    return ((static_cast<uint32_t>(value) << 16) - 1u) * inverse;
  }

  test::ScriptedHost host;
};

TEST_F(Generator, FirstOutputsFromTheDefaultState) {
  EXPECT_EQ(pc::rand(), 346);
  EXPECT_EQ(pc::rand(), 130);
  EXPECT_EQ(pc::rand(), 10982);
}

TEST_F(Generator, ScaledDrawsFromTheDefaultState) {
  EXPECT_EQ(random(640), 6);
  EXPECT_EQ(random(400), 1);
  EXPECT_EQ(random(512), 171);
}

TEST_F(Generator, AHeldGeneratorDrawsTheSameNumbersAndGivesItsStateBack) {
  {
    pc::HeldRand generator;
    EXPECT_EQ(generator.rand(), 346);
    EXPECT_EQ(random(400, generator), 1);  // from 130
    EXPECT_EQ(pc::machine().rand_state, 1u) << "the machine's state moves only at the end";
  }
  EXPECT_EQ(pc::rand(), 10982);
}

TEST_F(Generator, RandomScalesBy32BitProductAndDivision) {
  struct Case {
    int rand_value;
    int16_t n;
    int result;
  };
  const Case cases[] = {
      {0, 3, 0},         {10922, 3, 0},     {10923, 3, 1},     {21845, 3, 1},
      {21846, 3, 2},     {32767, 3, 2},     {0, 640, 0},       {32767, 640, 639},
      {32767, 400, 399}, {32767, 512, 511}, {16384, 640, 320}, {16383, 400, 199},
  };
  for (const Case& c : cases) {
    pc::machine().rand_state = state_before(c.rand_value);
    ASSERT_EQ(pc::rand(), c.rand_value) << "the state was not solved right";
    pc::machine().rand_state = state_before(c.rand_value);
    EXPECT_EQ(random(c.n), c.result) << "rand() = " << c.rand_value << ", n = " << c.n;
  }
}

TEST_F(Generator, RandomizeSeedsWithTheLow16BitsOfTheClock) {
  struct Case {
    int64_t switch_on_s;
    uint64_t clock_us;
    uint32_t seed;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0x12345678, 0, 0x5678},
      {65535, 0, 65535},
      {65536, 0, 0},
      {65533, 5'000'000, 2},  // the clock has run for five seconds
      {1'700'000'000, 0, 1'700'000'000 & 0xFFFF},
      // From a start at either end of int64_t the seconds still count on, modulo 2^16.
      {INT64_MAX, 2'000'000, 0x0001},
      {INT64_MIN, 3'000'000, 3},
  };
  for (const Case& c : cases) {
    pc::machine().switch_on_time_s = c.switch_on_s;
    host.clock_us = c.clock_us;
    pc::machine().rand_state = 0xDEADBEEF;
    randomize();
    EXPECT_EQ(pc::machine().rand_state, c.seed) << c.switch_on_s << " s + " << c.clock_us << " us";
  }
}

}  // namespace
