// A shot: one yellow pixel flying along the depth axis, erasing only its own colour and
// never drawing over the ship.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "src/MAIN.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_host.h"

namespace {

using Pixel = std::pair<int, int>;

using test::offset_of;

class Shot : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }

  uint8_t& at(int x, int y) { return pc::machine().vga_memory[offset_of(x, y)]; }

  // Every pixel that is not black, with its colour.
  std::vector<std::pair<Pixel, int>> painted() const {
    std::vector<std::pair<Pixel, int>> found;
    const auto& memory = pc::machine().vga_memory;
    for (int offset = 0; offset < pc::kVgaWindowBytes; ++offset) {
      if (memory[offset] != 0) found.push_back({{offset % 320, offset / 320}, memory[offset]});
    }
    return found;
  }

  test::ScriptedHost host;
};

// Launched as the game does with the ship at its start: from (-1, 1, -234).
TEST_F(Shot, FliesFromTheShipToTheFarLimitIn163Steps) {
  shot s;
  s.newvalue(-1.0f, 1.0f, -234.0f, 0);
  EXPECT_TRUE(painted().empty()) << "a launch draws nothing";
  std::vector<Pixel> path;
  for (int step = 1; step <= 163; ++step) {
    s.plot();
    ASSERT_EQ(s.z, -234.0f + 3.0f * step);
    ASSERT_EQ(s.end(), 0);
    auto seen = painted();
    ASSERT_EQ(seen.size(), 1u) << "step " << step;
    ASSERT_EQ(seen[0].second, 14);
    path.push_back(seen[0].first);
  }
  EXPECT_EQ(path.front(), Pixel(149, 118));  // at -231
  EXPECT_EQ(path[1], Pixel(150, 117));       // at -228
  EXPECT_EQ(path.back(), Pixel(159, 108));   // at 255, still drawn

  s.plot();  // the 164th: erases the pixel at 255, passes the far limit, draws nothing
  EXPECT_EQ(s.z, 258.0f);
  EXPECT_EQ(s.end(), 1);
  EXPECT_EQ(s.active, 0);
  EXPECT_TRUE(painted().empty());

  s.plot();  // ended: nothing more happens, and the end is still reported
  EXPECT_EQ(s.z, 258.0f);
  EXPECT_EQ(s.end(), 1);
  s.newvalue(-1.0f, 1.0f, -234.0f, 0);
  EXPECT_EQ(s.end(), 0);
  EXPECT_EQ(s.active, 1);
}

TEST_F(Shot, TheFarLimitIsPassedOnlyBeyond255) {
  struct Case {
    float start;
    bool drawn;
  };
  const Case cases[] = {{252.0f, true}, {251.99f, true}, {252.01f, false}, {253.0f, false}};
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    shot s;
    s.newvalue(0.0f, 0.0f, c.start, 0);
    s.plot();
    EXPECT_EQ(s.end(), c.drawn ? 0 : 1) << "from " << c.start;
    EXPECT_EQ(at(160, 108), c.drawn ? 14 : 0) << "from " << c.start;
  }
}

TEST_F(Shot, MovingOnLeavesAPixelThatIsNoLongerYellow) {
  for (uint8_t colour : {1, 4, 15, 129, 255}) {
    pc::machine().vga_memory.fill(0);
    shot s;
    s.newvalue(-1.0f, 1.0f, -234.0f, 0);
    s.plot();
    ASSERT_EQ(at(149, 118), 14);
    at(149, 118) = colour;  // another object drew over the shot
    s.plot();
    EXPECT_EQ(at(149, 118), colour);
    EXPECT_EQ(at(150, 117), 14);
  }
}

TEST_F(Shot, TheShipHidesTheShotAndKeepsItsPixel) {
  shot s;
  s.newvalue(-1.0f, 1.0f, -234.0f, 0);
  s.plot();
  at(150, 117) = 4;  // a ship line across the next step
  s.plot();
  EXPECT_EQ(painted(), (std::vector<std::pair<Pixel, int>>{{{150, 117}, 4}}));
  s.plot();
  EXPECT_EQ(painted(), (std::vector<std::pair<Pixel, int>>{{{151, 116}, 14}, {{150, 117}, 4}}));
}

TEST_F(Shot, ALaunchErasesTheYellowPixelOfThePositionHeldBefore) {
  struct Case {
    int flights;  // plots before the relaunch; 0: a shot never launched, at (0, 0, 0)
    Pixel old_pixel;
    uint8_t colour;  // found there
    uint8_t left;
  };
  const Case cases[] = {
      {0, {160, 108}, 14, 0},  // even when another shot drew it
      {0, {160, 108}, 4, 4},  {0, {160, 108}, 200, 200}, {2, {150, 117}, 14, 0},  // its own pixel
      {2, {150, 117}, 1, 1},
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    shot s;
    if (c.flights > 0) s.newvalue(-1.0f, 1.0f, -234.0f, 0);
    for (int i = 0; i < c.flights; ++i) s.plot();
    at(c.old_pixel.first, c.old_pixel.second) = c.colour;
    s.newvalue(30.0f, -20.0f, 0.0f, 0);
    std::vector<std::pair<Pixel, int>> expected;
    if (c.left != 0) expected.push_back({c.old_pixel, c.left});
    EXPECT_EQ(painted(), expected) << c.flights << " plots, colour " << int{c.colour};
  }
}

TEST_F(Shot, AnIdleShotDoesNothing) {
  shot s;
  at(160, 108) = 14;  // where its position (0, 0, 0) projects
  for (int i = 0; i < 5; ++i) s.plot();
  EXPECT_EQ(s.end(), 0);
  EXPECT_EQ(s.z, 0.0f);
  EXPECT_EQ(painted(), (std::vector<std::pair<Pixel, int>>{{{160, 108}, 14}}));
}

TEST_F(Shot, AnyOtherOwnerStaysInPlaceForever) {
  for (int16_t owner : {2, 3, -1, 1000}) {
    pc::machine().vga_memory.fill(0);
    shot s;
    s.newvalue(10.0f, 5.0f, 0.0f, owner);
    for (int frame = 1; frame <= 100; ++frame) {
      s.plot();
      ASSERT_EQ(painted(), (std::vector<std::pair<Pixel, int>>{{{170, 113}, 14}}))
          << "owner " << owner << ", frame " << frame;
    }
    EXPECT_EQ(s.z, 0.0f);
    EXPECT_EQ(s.end(), 0);
  }
}

TEST_F(Shot, ATowardsTheViewerShotEndsBeforeTheEye) {
  struct Case {
    float start;
    int drawn;   // frames in which it showed
    float last;  // the depth at which it ended
  };
  const Case cases[] = {
      {-200.0f, 16, -251.0f},  // drawn at -203 to -248
      {-247.0f, 1, -253.0f},   // -250 itself is still drawn
      {-248.0f, 0, -251.0f},
      {-253.0f, 0, -256.0f},  // would be the eye itself
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    shot s;
    s.newvalue(1.0f, 1.0f, c.start, 1);
    int drawn = 0;
    for (int frame = 0; frame < 100 && s.end() == 0; ++frame) {
      s.plot();
      EXPECT_TRUE(std::isfinite(s.x2D) && std::isfinite(s.y2D)) << "from " << c.start;
      if (s.end() == 0) {
        EXPECT_EQ(painted().size(), 1u) << "from " << c.start << ", frame " << frame;
        ++drawn;
      }
    }
    EXPECT_EQ(s.end(), 1) << "from " << c.start;
    EXPECT_EQ(drawn, c.drawn) << "from " << c.start;
    EXPECT_EQ(s.z, c.last) << "from " << c.start;
    EXPECT_TRUE(painted().empty()) << "from " << c.start;
  }
}

}  // namespace
