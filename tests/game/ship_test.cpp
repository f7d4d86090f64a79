// The ship: its wireframe at the start position, the box it is steered in, and the
// erase-then-redraw of every effective move.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/machine.h"
#include "src/GFX.h"
#include "src/MAIN.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_host.h"

namespace {

using Screen = std::array<uint8_t, pc::kVgaWindowBytes>;

using test::offset_of;

// Where each model point lands with the ship at (0, 0, -240).
constexpr int kStartPixels[25][2] = {
    {160, 79},  {147, 95},  {145, 93},  {167, 115}, {160, 95},  {160, 93},  {172, 95},
    {174, 93},  {152, 115}, {124, 108}, {148, 108}, {147, 108}, {145, 108}, {171, 108},
    {172, 108}, {174, 108}, {195, 108}, {148, 119}, {147, 120}, {145, 122}, {167, 100},
    {171, 119}, {172, 120}, {174, 122}, {152, 100},
};

// The outline: which points each line joins.
constexpr int kSegments[32][2] = {
    {0, 4},   {0, 5},   {1, 2},   {1, 6},   {1, 10},  {1, 11},  {2, 7},   {2, 19},
    {2, 24},  {3, 8},   {3, 20},  {3, 23},  {6, 7},   {6, 13},  {6, 14},  {7, 20},
    {7, 23},  {8, 19},  {8, 24},  {9, 11},  {9, 12},  {10, 11}, {10, 18}, {13, 14},
    {13, 22}, {14, 16}, {15, 16}, {17, 19}, {18, 22}, {19, 23}, {20, 24}, {21, 23},
};

// The fields start inside out, so the first pixel found replaces all four. If no pixel matches,
// left stays 1000 and right -1000, which fails the comparisons with real edges.
struct Extent {
  int left = 1000, right = -1000, top = 1000, bottom = -1000;
};

class Ship : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }

  // A reference to the machine's memory: writing through it paints, while assigning it to a Screen
  // variable takes a copy that later drawing leaves alone.
  Screen& screen() { return pc::machine().vga_memory; }

  std::set<int> pixels_of(uint8_t colour) {
    std::set<int> found;
    for (int offset = 0; offset < pc::kVgaWindowBytes; ++offset) {
      if (screen()[offset] == colour) found.insert(offset);
    }
    return found;
  }

  // Undoes offset = 320 * y + x: the fin apex at offset 25440 gives x = 160, y = 79.
  Extent extent_of(uint8_t colour) {
    Extent e;
    for (int offset : pixels_of(colour)) {
      int x = offset % 320, y = offset / 320;
      e.left = std::min(e.left, x), e.right = std::max(e.right, x);
      e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
    }
    return e;
  }

  // The picture of a ship plotted at (x, y) on an empty screen; the screen is kept.
  Screen picture_at(float x, float y) {
    // Copied by value and put back before the return, so a caller can compare the live screen with
    // this picture in one expression.
    Screen kept = screen();
    screen().fill(0);
    ship reference;
    // Set directly, not through movex() and movey(), so neither the clamping nor the erasing under
    // test has a part in the reference.
    reference.currentX = x;
    reference.currentY = y;
    reference.plot();
    Screen picture = screen();
    screen() = kept;
    return picture;
  }

  test::ScriptedHost host;
};

TEST_F(Ship, EachPointLandsOnItsStartPixel) {
  ship s;
  s.plot();
  for (int q = 0; q < 25; ++q) {
    EXPECT_EQ(ToPixel(s.x2D[q]), kStartPixels[q][0]) << "point " << q;
    EXPECT_EQ(ToPixel(s.y2D[q]), kStartPixels[q][1]) << "point " << q;
    // Holds for all 25 points because each is an end of at least one segment.
    EXPECT_EQ(screen()[offset_of(kStartPixels[q][0], kStartPixels[q][1])], 4) << "point " << q;
  }
}

TEST_F(Ship, TheStartPictureIsItsOutline) {
  for (const auto& segment : kSegments) {
    const int* a = kStartPixels[segment[0]];
    const int* b = kStartPixels[segment[1]];
    Line(static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]), static_cast<int16_t>(b[0]),
         static_cast<int16_t>(b[1]), 4);
  }
  // The copy has to come before the fill, which clears the memory the lines were drawn in.
  const Screen outline = screen();
  screen().fill(0);
  ship s;
  s.plot();
  EXPECT_EQ(screen(), outline);
  Extent e = extent_of(4);
  // Points 9 and 16 give the columns, point 0 the top row, points 19 and 23 the bottom row.
  EXPECT_EQ(e.left, 124);
  EXPECT_EQ(e.right, 195);
  EXPECT_EQ(e.top, 79);
  EXPECT_EQ(e.bottom, 122);
}

TEST_F(Ship, TruncationMakesThePictureLopsided) {
  ship s;
  s.plot();
  EXPECT_NEAR(s.x2D[1] + s.x2D[6], 320.0f, 1e-3f);  // mirror images of each other
  // Both points lie between 12 and 13 pixels from column 160. At 12.5, say, 147.5 truncates to
  // 147, 13 columns away, but 172.5 to 172, only 12 away.
  EXPECT_EQ(ToPixel(s.x2D[1]), 160 - 13);
  EXPECT_EQ(ToPixel(s.x2D[6]), 160 + 12);
}

TEST_F(Ship, MovesStayInsideTheBoxAndRepaintTheShip) {
  struct Case {
    bool vertical;
    float from, step, to;
    bool moves;
  };
  // The box is -8 to 8 across and -4 to 4 down. A step over the edge is cut short: 7.5 + 1.0 stops
  // at 8. A zero step, or one outward from the edge, changes no position and so must not touch the
  // screen.
  const Case cases[] = {
      {false, 0.0f, 0.0f, 0.0f, false},     {false, 0.0f, 2.5f, 2.5f, true},
      {false, -8.0f, -0.01f, -8.0f, false}, {false, -8.0f, 0.01f, -7.99f, true},
      {false, 8.0f, 0.01f, 8.0f, false},    {false, 8.0f, -0.01f, 7.99f, true},
      {false, 7.5f, 1.0f, 8.0f, true},      {false, -7.5f, -3.0f, -8.0f, true},
      {false, 7.5f, 0.5f, 8.0f, true},      {true, 0.0f, 0.0f, 0.0f, false},
      {true, -4.0f, -0.5f, -4.0f, false},   {true, -4.0f, 0.01f, -3.99f, true},
      {true, 4.0f, 0.01f, 4.0f, false},     {true, 3.5f, 1.0f, 4.0f, true},
      {true, -3.9f, -0.2f, -4.0f, true},    {true, 3.5f, 0.5f, 4.0f, true},
      {true, 0.0f, -0.03f, -0.03f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.vertical ? "movey(" : "movex(") << c.step << ") from " << c.from);
    screen().fill(0);
    ship s;
    (c.vertical ? s.currentY : s.currentX) = c.from;
    // Fills x2D and y2D, which place the marker below, and gives the move an old picture to erase.
    s.plot();
    // An enemy point over the fin apex: gone if the ship is repainted, kept if not.
    screen()[offset_of(ToPixel(s.x2D[0]), ToPixel(s.y2D[0]))] = 1;
    const Screen before = screen();
    c.vertical ? s.movey(c.step) : s.movex(c.step);
    EXPECT_EQ(c.vertical ? s.currentY : s.currentX, c.to);
    EXPECT_EQ(c.vertical ? s.currentX : s.currentY, 0.0f);
    if (c.moves) {
      // The whole screen must match, so the erase has to clear the marker too, although that pixel
      // no longer has the ship's colour 4.
      EXPECT_TRUE(screen() == (c.vertical ? picture_at(0.0f, c.to) : picture_at(c.to, 0.0f)))
          << "not erased at the old place and drawn at the new one";
    } else {
      EXPECT_TRUE(screen() == before) << "the screen changed";
    }
  }
}

TEST_F(Ship, TheCornersOfTheBoxAreTheEdgesOfItsReach) {
  // Steps far past the bounds clamp the ship onto each corner in turn.
  for (float dx : {-20.0f, 20.0f}) {
    for (float dy : {-20.0f, 20.0f}) {
      screen().fill(0);
      ship s;
      // Each of the two moves then starts from a drawn ship, and movey() has to erase the picture
      // movex() left.
      s.plot();
      s.movex(dx);
      s.movey(dy);
      EXPECT_EQ(s.currentX, dx < 0 ? -8.0f : 8.0f);
      EXPECT_EQ(s.currentY, dy < 0 ? -4.0f : 4.0f);
      SCOPED_TRACE(::testing::Message() << "corner (" << s.currentX << ", " << s.currentY << ")");
      Extent e = extent_of(4);
      // These four limits hold at every corner; the two checks after them pin the sides the ship
      // was pushed towards. Eight units shift a wing tip 114 columns, 124 to 10 or 195 to 309, and
      // four units shift the top or bottom 57 rows, 79 to 22 or 122 to 179. The ship thus stays
      // below the banner, whose last row is 15.
      EXPECT_GE(e.left, 10);
      EXPECT_LE(e.right, 309);
      EXPECT_GE(e.top, 22);
      EXPECT_LE(e.bottom, 179);
      // Point 9 (the left wing tip) or 16, point 0 (the fin apex) or 19 and 23.
      EXPECT_EQ(dx < 0 ? e.left : e.right, dx < 0 ? 10 : 309);
      EXPECT_EQ(dy < 0 ? e.top : e.bottom, dy < 0 ? 22 : 179);
    }
  }
}

TEST_F(Ship, RemoveClearsExactlyWhatPlotSet) {
  // Serves as a mask: colour 4 marks the offsets plot() sets at this position.
  const Screen clean = picture_at(2.0f, -1.5f);
  // A screen full of other things: enemy points, shots, text, stars.
  const uint8_t others[] = {1, 14, 15, 129, 200};
  for (int offset = 0; offset < pc::kVgaWindowBytes; ++offset) {
    screen()[offset] = others[offset % 5];
  }
  // Taken before plot(), while the background is still whole.
  const Screen busy = screen();
  ship s;
  s.currentX = 2.0f;
  s.currentY = -1.5f;
  s.plot();
  s.remove();
  for (int offset = 0; offset < pc::kVgaWindowBytes; ++offset) {
    // What lay under the ship is lost, not restored: those pixels turn black. Elsewhere the
    // background stays, as at offset 7, where 7 % 5 = 2 picks colour 15.
    const uint8_t expected = clean[offset] == 4 ? 0 : busy[offset];
    ASSERT_EQ(screen()[offset], expected) << "offset " << offset;
  }
}

}  // namespace
