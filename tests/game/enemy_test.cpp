// The enemy: a cube of eight blue points flying at the viewer, leaving a trail, and
// turned inside out once it has passed the eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/machine.h"
#include "src/MAIN.h"
#include "tests/support/scripted_host.h"

namespace {

using Pixel = std::pair<int, int>;
using Screen = std::array<uint8_t, pc::kVgaWindowBytes>;

class Enemy : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }

  Screen& screen() { return pc::machine().vga_memory; }

  std::set<Pixel> blue() {
    std::set<Pixel> found;
    for (int offset = 0; offset < pc::kVgaWindowBytes; ++offset) {
      if (screen()[offset] == 1) found.insert({offset % 320, offset / 320});
    }
    return found;
  }
  // Every pixel that is not black.
  std::set<Pixel> painted() {
    std::set<Pixel> found;
    for (int offset = 0; offset < pc::kVgaWindowBytes; ++offset) {
      if (screen()[offset] != 0) found.insert({offset % 320, offset / 320});
    }
    return found;
  }

  static MyFirstEnemy single_point(float x, float y, float z) {
    MyFirstEnemy enemy(x, y, z, 1);
    for (auto& point : enemy.points) point = {0.0f, 0.0f, 0.0f};
    return enemy;
  }

  test::ScriptedHost host;
};

TEST_F(Enemy, StepsThreeUnitsNearerEachCall) {
  MyFirstEnemy enemy(0.0f, 0.0f, 0.0f, 1);
  int calls = 0;
  for (int until : {1, 2, 10, 85, 86, 200}) {
    for (; calls < until; ++calls) enemy.plot();
    EXPECT_EQ(enemy.currentZ, -3.0f * calls) << calls << " calls";
    EXPECT_EQ(enemy.currentX, 0.0f);
    EXPECT_EQ(enemy.currentY, 0.0f);
  }
}

TEST_F(Enemy, ItsPointsAreTheCornersOfACube) {
  MyFirstEnemy enemy(0.0f, 0.0f, 0.0f, 1);
  for (int q = 0; q < 8; ++q) {
    EXPECT_EQ(enemy.points[q].x, (q & 1) ? 8.0f : -8.0f) << "point " << q;
    EXPECT_EQ(enemy.points[q].y, (q & 2) ? 8.0f : -8.0f) << "point " << q;
    EXPECT_EQ(enemy.points[q].z, (q & 4) ? 8.0f : -8.0f) << "point " << q;
  }
}

TEST_F(Enemy, EachCornerIsDrawnWhereItProjectsOrSkippedOffTheScreen) {
  // At depth 0, 150 units to the right: the two right-hand corners of the near face
  // project to x 323.1 and are skipped; the other six are drawn.
  MyFirstEnemy enemy(150.0f, 0.0f, 3.0f, 1);
  enemy.plot();
  const std::set<Pixel> expected = {
      {306, 99},  {306, 116},  // points 0 and 2, near face
      {297, 100}, {313, 100},  // points 4 and 5, far face
      {297, 115}, {313, 115},  // points 6 and 7
  };
  EXPECT_EQ(painted(), expected);
}

TEST_F(Enemy, DepthMinus256IsDrawnAsMinus257) {
  struct Case {
    float depth;  // after the step
    Pixel pixel;
  };
  const Case cases[] = {
      {-255.0f, {224, 140}},  // one unit in front of the eye: 256 times magnified
      {-256.0f, {96, 76}},    // the eye's own plane, projected as if one unit behind
      {-257.0f, {96, 76}},
  };
  for (const Case& c : cases) {
    screen().fill(0);
    MyFirstEnemy enemy = single_point(0.25f, 0.125f, c.depth + 3.0f);
    enemy.plot();
    EXPECT_EQ(painted(), std::set<Pixel>{c.pixel}) << "depth " << c.depth;
  }
}

TEST_F(Enemy, ItLeavesATrail) {
  MyFirstEnemy enemy(0.0f, 0.0f, 0.0f, 1);
  std::set<Pixel> earlier;
  for (int call = 1; call <= 100; ++call) {
    enemy.plot();
    std::set<Pixel> now = blue();
    ASSERT_TRUE(std::includes(now.begin(), now.end(), earlier.begin(), earlier.end()))
        << "call " << call << " lost pixels of earlier calls";
    earlier = std::move(now);
  }
  EXPECT_GT(earlier.size(), 100u);
}

TEST_F(Enemy, TheActiveFlagChangesNothing) {
  MyFirstEnemy idle(0.0f, 0.0f, 0.0f, 0);
  for (int call = 0; call < 150; ++call) idle.plot();
  const Screen by_idle = screen();
  screen().fill(0);
  MyFirstEnemy active(0.0f, 0.0f, 0.0f, 1);
  for (int call = 0; call < 150; ++call) active.plot();
  EXPECT_EQ(idle.currentZ, active.currentZ);
  EXPECT_TRUE(screen() == by_idle);
  EXPECT_FALSE(blue().empty());
}

TEST_F(Enemy, PastTheEyeItIsMirroredThroughTheCentre) {
  // A single point a little right of and below the axis: in front of the eye it shows
  // right of and below the centre, behind it left and above, mirrored through (160, 108).
  struct Case {
    int calls;
    Pixel pixel;  // drawn by the last call
  };
  const Case cases[] = {
      {84, {176, 116}},  // depth -252
      {85, {224, 140}},  // -255
      {86, {128, 92}},   // -258, the game's frame 85: the mirror of (192, 124) at -254
  };
  for (const Case& c : cases) {
    screen().fill(0);
    MyFirstEnemy enemy = single_point(0.25f, 0.125f, 0.0f);
    for (int call = 1; call < c.calls; ++call) enemy.plot();
    screen().fill(0);
    enemy.plot();
    EXPECT_EQ(painted(), std::set<Pixel>{c.pixel}) << c.calls << " calls";
  }

  // The cube at depth -330: the corners with x = +8 land left of the centre and those
  // with y = +8 above it.
  MyFirstEnemy cube(0.0f, 0.0f, 0.0f, 1);
  for (int call = 1; call < 110; ++call) cube.plot();
  screen().fill(0);
  cube.plot();
  const std::set<Pixel> expected = {
      {184, 132}, {135, 132}, {184, 83}, {135, 83},  // points 0 to 3, at -338
      {191, 139}, {128, 139}, {191, 76}, {128, 76},  // points 4 to 7, at -322
  };
  EXPECT_EQ(painted(), expected);
}

}  // namespace
