// Line: Bresenham between two pixels, both ends included, the same pixels whichever end
// comes first, and no clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "src/GFX.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_host.h"

namespace {

using Pixel = std::pair<int, int>;

using test::offset_of;

class LineTest : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }

  // Being a set, the result ignores drawing order and repeated pixels: these tests compare which
  // bytes are touched, not how often or when.
  static std::set<int> offsets(const std::vector<Pixel>& pixels) {
    std::set<int> found;
    for (const Pixel& p : pixels) found.insert(offset_of(p.first, p.second));
    return found;
  }
  // Takes every nonzero byte as drawn, so the memory has to be cleared before a line and the
  // line's colour must not be 0.
  std::set<int> drawn() const {
    std::vector<int> found = test::nonzero_offsets();
    return std::set<int>(found.begin(), found.end());
  }

  test::ScriptedHost host;
};

TEST_F(LineTest, DrawsThePixelsOfEachKindOfLine) {
  struct Case {
    int16_t x1, y1, x2, y2;
    std::vector<Pixel> pixels;
  };
  // The last case shows where the walk begins. From (2, 23), four steps at 3/8 are 1.5 rows,
  // rounded to 2, so x = 6 lies on row 21. Walked from (10, 20) the same half would round the
  // other way, to row 22.
  const Case cases[] = {
      {2, 2, 2, 2, {{2, 2}}},
      {5, 3, 1, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {7, 9, 7, 4, {{7, 4}, {7, 5}, {7, 6}, {7, 7}, {7, 8}, {7, 9}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 6, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {0, 0, 3, -3, {{3, -3}, {2, -2}, {1, -1}, {0, 0}}},
      {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {10,
       20,
       2,
       23,
       {{2, 23}, {3, 23}, {4, 22}, {5, 22}, {6, 21}, {7, 21}, {8, 21}, {9, 20}, {10, 20}}},
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    Line(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(drawn(), offsets(c.pixels))
        << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
  }
}

TEST_F(LineTest, ADecisionValueOfZeroStepsTheOtherCoordinate) {
  struct Case {
    int16_t x1, y1, x2, y2;
    std::vector<Pixel> pixels;
  };
  // In each case the ideal line passes exactly halfway between two pixels at some step. For (0, 0)
  // to (6, 1) that is x = 3, where y is 0.5 and must already become 1.
  const Case cases[] = {
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},     // x drives
      {0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},     // y drives
      {0, 0, 2, -1, {{0, 0}, {1, -1}, {2, -1}}},  // upwards
      {0, 0, -1, 2, {{0, 0}, {-1, 1}, {-1, 2}}},  // leftwards
      {0, 0, 6, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    // The shift by 50 keeps the upward and leftward lines on the screen, so this test does not
    // depend on address wrap. The sums are int, hence the casts back.
    Line(static_cast<int16_t>(c.x1 + 50), static_cast<int16_t>(c.y1 + 50),
         static_cast<int16_t>(c.x2 + 50), static_cast<int16_t>(c.y2 + 50), 9);
    std::vector<Pixel> moved;
    for (const Pixel& p : c.pixels) moved.push_back({p.first + 50, p.second + 50});
    EXPECT_EQ(drawn(), offsets(moved)) << "to (" << c.x2 << ", " << c.y2 << ")";
  }
}

TEST_F(LineTest, ReversedEndpointsGiveTheSamePixels) {
  struct Case {
    int16_t x1, y1, x2, y2;
  };
  // Among them the ship's own segments at its start position.
  const Case cases[] = {
      {160, 79, 160, 95},   {160, 79, 160, 93},   {147, 95, 145, 93},   {147, 95, 148, 108},
      {145, 93, 145, 122},  {145, 93, 152, 100},  {167, 115, 174, 122}, {124, 108, 147, 108},
      {148, 108, 147, 120}, {148, 119, 145, 122}, {0, 0, 319, 199},     {319, 0, 0, 199},
      {10, 100, 300, 101},  {100, 10, 101, 190},  {5, 5, 200, 77},      {-30, -40, 30, 170},
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    Line(c.x1, c.y1, c.x2, c.y2, 9);
    // Kept before the memory is cleared for the reversed line. Only the two directions are
    // compared here; which pixels are right is for the other tests.
    std::set<int> forwards = drawn();
    pc::machine().vga_memory.fill(0);
    Line(c.x2, c.y2, c.x1, c.y1, 9);
    EXPECT_EQ(drawn(), forwards) << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2
                                 << ")";
  }
}

// Every line between two pixels of a small box: one pixel per step along the longer
// axis, both ends included, each as near the ideal line as a pixel can be (a half pixel
// away moves the other coordinate), and the same pixels from either end.
TEST_F(LineTest, EveryLineInABoxIsTheNearestPixelPerStep) {
  // The box is 13 x 13 = 169 pixels, and the loops take all 169 * 169 = 28561 ordered pairs of end
  // points, including a point with itself.
  constexpr int kCentre = 100, kReach = 6, kSide = 2 * kReach + 1;
  auto& memory = pc::machine().vga_memory;
  // Collects the box's pixels row by row and zeroes them in the same pass, so the next line starts
  // clean without filling the whole window. Pixels outside the box are left alone for the check at
  // the end.
  auto take_box = [&memory]() {
    std::vector<Pixel> found;
    for (int y = kCentre - kReach; y <= kCentre + kReach; ++y) {
      for (int x = kCentre - kReach; x <= kCentre + kReach; ++x) {
        if (memory[offset_of(x, y)] != 0) found.push_back({x, y});
        memory[offset_of(x, y)] = 0;
      }
    }
    return found;
  };
  for (int a = 0; a < kSide * kSide; ++a) {
    for (int b = 0; b < kSide * kSide; ++b) {
      // A single index holds both coordinates, column in the remainder and row in the quotient: a
      // = 84 gives 6 and 6, the centre (100, 100).
      const int x1 = kCentre - kReach + a % kSide, y1 = kCentre - kReach + a / kSide;
      const int x2 = kCentre - kReach + b % kSide, y2 = kCentre - kReach + b / kSide;
      const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
      // On an exact diagonal, and for a single point, y drives. The choice does not change the
      // expected pixels, since both coordinates then move together.
      const bool x_drives = dx > dy;
      // Walk from the end with the smaller driving coordinate.
      const bool from_first = x_drives ? x1 <= x2 : y1 <= y2;
      // s is the end where the walk starts and e the other one, so the driving coordinate rises
      // from s whichever way round the points came. That makes a half pixel round the same way in
      // both directions.
      const int sx = from_first ? x1 : x2, sy = from_first ? y1 : y2;
      const int ex = from_first ? x2 : x1, ey = from_first ? y2 : y1;
      const int major = std::max(dx, dy), minor = std::min(dx, dy);
      std::vector<Pixel> expected;
      for (int i = 0; i <= major; ++i) {
        // i * minor / major rounded to the nearest integer, halves up, in integer arithmetic. With
        // minor 1 and major 4, i = 1 gives 6 / 8 = 0 and i = 2 gives 8 / 8 = 1. A single point has
        // major 0 and must skip the division.
        const int side = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
        if (x_drives) {
          // side counts away from the start, so its sign follows the direction of the other
          // coordinate. When that does not change, side is 0 and the sign has no effect.
          expected.push_back({sx + i, sy + (ey > sy ? side : -side)});
        } else {
          expected.push_back({sx + (ex > sx ? side : -side), sy + i});
        }
      }
      // Puts the pixels in take_box's order, by row and then by column. The vectors are compared
      // element by element, and a line driven by x that rises towards the top would otherwise be
      // listed backwards.
      std::sort(expected.begin(), expected.end(), [](const Pixel& p, const Pixel& q) {
        return std::make_pair(p.second, p.first) < std::make_pair(q.second, q.first);
      });

      Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
           static_cast<int16_t>(y2), 9);
      // take_box also clears the line just drawn, so the reversed line below cannot pass on pixels
      // left from this one. The assertion stops at the first bad line instead of reporting
      // thousands.
      ASSERT_EQ(take_box(), expected)
          << "(" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2 << ")";
      Line(static_cast<int16_t>(x2), static_cast<int16_t>(y2), static_cast<int16_t>(x1),
           static_cast<int16_t>(y1), 10);
      ASSERT_EQ(take_box(), expected)
          << "(" << x2 << ", " << y2 << ") to (" << x1 << ", " << y1 << ")";
    }
  }
  // take_box has emptied the box after every line, so whatever is still set was drawn outside it.
  EXPECT_TRUE(drawn().empty()) << "a line strayed out of its box";
}

TEST_F(LineTest, OffScreenPixelsGoWherePutPixelPutsThem) {
  struct Case {
    int16_t x1, y1, x2, y2;
    std::vector<int> offsets;
  };
  // The offsets are written out rather than taken from offset_of, so the wrap is checked against
  // plain numbers. (-2, 5) is 1600 - 2 = 1598, pixel 318 of row 4; (318, -1) is -2, so 65534, and
  // two pixels further on the line continues at 0.
  const Case cases[] = {
      {-2, 5, 2, 5, {1598, 1599, 1600, 1601, 1602}},          // off the left edge: row above
      {0, 198, 0, 202, {63360, 63680, 64000, 64320, 64640}},  // into the hidden tail
      {318, -1, 322, -1, {65534, 65535, 0, 1, 2}},            // round the end of the window
      {3, -2, 1, 0, {64899, 65218, 1}},                       // a diagonal over the top
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    Line(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(drawn(), std::set<int>(c.offsets.begin(), c.offsets.end()))
        << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
  }
}

}  // namespace
