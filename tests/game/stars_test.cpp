// The star field: its start positions, the grey ramp, depth as colour, the read-back
// rules that keep a star off everything else on the screen, jitter and respawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/vga.h"
#include "src/MAIN.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_host.h"

namespace {

using test::offset_of;

class Starfield : public ::testing::Test {
 protected:
  void SetUp() override {
    test::power_on_13h(host);
    field = std::make_unique<stars>();  // from the generator's default state
  }

  // Every star waits at the far top-left corner, where it projects above the play area
  // for its whole life (171 frames), jitter or not, and so never draws.
  void park_all() {
    for (auto& star : field->star) star = {-320, -200, 255};
  }

  uint8_t& at(int x, int y) { return pc::machine().vga_memory[offset_of(x, y)]; }

  std::vector<int> nonzero() const { return test::nonzero_offsets(); }

  test::ScriptedHost host;
  std::unique_ptr<stars> field;
};

TEST_F(Starfield, TheFirstStarComesFromTheDefaultState) {
  EXPECT_EQ(field->star[0].x, -314);
  EXPECT_EQ(field->star[0].y, -199);
  EXPECT_EQ(field->star[0].z, -85);
  EXPECT_EQ(field->drug, 0);
}

TEST_F(Starfield, TheFieldFillsItsBox) {
  int16_t min_x = 1000, max_x = -1000, min_y = 1000, max_y = -1000, min_z = 1000, max_z = -1000;
  for (const auto& star : field->star) {
    min_x = std::min(min_x, star.x), max_x = std::max(max_x, star.x);
    min_y = std::min(min_y, star.y), max_y = std::max(max_y, star.y);
    min_z = std::min(min_z, star.z), max_z = std::max(max_z, star.z);
  }
  EXPECT_GE(min_x, -320);
  EXPECT_LE(max_x, 319);
  EXPECT_GE(min_y, -200);
  EXPECT_LE(max_y, 199);
  EXPECT_GE(min_z, -256);
  EXPECT_LE(max_z, 255);
  // And it spreads over all of it.
  EXPECT_LT(min_x, -300);
  EXPECT_GT(max_x, 300);
  EXPECT_LT(min_y, -180);
  EXPECT_GT(max_y, 180);
  EXPECT_LT(min_z, -240);
  EXPECT_GT(max_z, 240);
}

TEST_F(Starfield, TheRampRunsFromBlackAt128ToWhiteAt255) {
  field->changepal(1, 1, 1);
  const pc::Palette& palette = pc::machine().dac.palette();
  struct Case {
    int index;
    uint8_t level;
  };
  const Case cases[] = {{128, 0},  {129, 0},  {130, 1},  {131, 1},  {160, 16},
                        {192, 32}, {193, 32}, {253, 62}, {254, 63}, {255, 63}};
  for (const Case& c : cases) {
    EXPECT_EQ(palette[c.index].red, c.level) << c.index;
    EXPECT_EQ(palette[c.index].green, c.level) << c.index;
    EXPECT_EQ(palette[c.index].blue, c.level) << c.index;
  }
  // Each gun scales by its own factor, and the DAC keeps six bits of the byte.
  field->changepal(2, 1, 0);
  EXPECT_EQ(palette[131].red, 2);  // 2 * 65 = 130
  EXPECT_EQ(palette[131].green, 1);
  EXPECT_EQ(palette[131].blue, 0);
  EXPECT_EQ(palette[255].red, 62);  // 2 * 127 = 254
  const pc::Palette& standard = pc::vga_default_palette();
  for (int index = 0; index < 128; ++index) {
    EXPECT_EQ(palette[index].red, standard[index].red) << index;
    EXPECT_EQ(palette[index].green, standard[index].green) << index;
    EXPECT_EQ(palette[index].blue, standard[index].blue) << index;
  }
}

TEST_F(Starfield, NearerIsBrighter) {
  field->changepal(1, 1, 1);
  struct Case {
    int16_t depth;  // after this frame's step
    uint8_t colour;
    uint8_t level;  // on the ramp
  };
  const Case cases[] = {
      {252, 129, 0},   {251, 130, 1}, {248, 130, 1},   {3, 192, 32},    {0, 192, 32},
      {-1, 193, 32},   {-4, 193, 32}, {-245, 254, 63}, {-248, 254, 63}, {-249, 255, 63},
      {-252, 255, 63}, {-253, 0, 0},  {-255, 0, 0},
  };
  for (const Case& c : cases) {
    pc::machine().vga_memory.fill(0);
    park_all();
    field->star[0] = {0, 0, static_cast<int16_t>(c.depth + 3)};
    field->plot();
    ASSERT_EQ(field->star[0].z, c.depth);
    EXPECT_EQ(at(160, 108), c.colour) << "depth " << c.depth;
    EXPECT_EQ(pc::machine().dac.palette()[c.colour].red, c.colour == 0 ? 0 : c.level);
  }
}

TEST_F(Starfield, AStarTouchesOnlyBlackAndStarPixels) {
  // The colours other objects leave on the screen, and star colours.
  for (uint8_t colour : {1, 4, 14, 15, 128, 129, 200, 255}) {
    const uint8_t erased_to = colour >= 128 ? 0 : colour;

    // A star stepping from -150 to -153: from (208, 132) to (209, 132).
    pc::machine().vga_memory.fill(0);
    park_all();
    field->star[0] = {20, 10, -150};
    at(208, 132) = colour;
    at(209, 132) = colour;
    field->plot();
    EXPECT_EQ(at(208, 132), erased_to) << "erase of colour " << int{colour};
    EXPECT_EQ(at(209, 132), colour) << "draw over colour " << int{colour};

    // A star stepping past the eye: erased at (245, 108), respawned after an erase test
    // at its new projection (-96, 108), which the frame buffer wraps to (224, 107).
    pc::machine().vga_memory.fill(0);
    park_all();
    field->star[0] = {1, 0, -253};
    at(245, 108) = colour;
    at(224, 107) = colour;
    field->plot();
    ASSERT_EQ(field->star[0].z, 255);
    EXPECT_EQ(at(245, 108), erased_to) << "erase of colour " << int{colour};
    EXPECT_EQ(at(224, 107), erased_to) << "respawn erase of colour " << int{colour};
  }
}

TEST_F(Starfield, AStarErasesAnotherStarsPixel) {
  // Star 0 steps from 100 to 97 and draws the centre in colour 168; star 1, last drawn
  // there too, erases it and draws itself at 47 in colour 181.
  park_all();
  field->star[0] = {0, 0, 100};
  field->star[1] = {0, 0, 50};
  field->plot();
  EXPECT_EQ(at(160, 108), 181);
}

TEST_F(Starfield, AStarMovedBetweenFramesIsErasedWhereItIsNow) {
  // Drawn at (208, 132) on stepping to -150, then moved to x = -20 from outside: the
  // erase tests the pixel of where it is now, (111, 132), and leaves the old one.
  park_all();
  field->star[0] = {20, 10, -147};
  field->plot();
  const uint8_t drawn = at(208, 132);
  ASSERT_GE(drawn, 128);
  field->star[0] = {-20, 10, -150};
  at(111, 132) = 200;
  field->plot();
  EXPECT_EQ(at(111, 132), 0);
  EXPECT_EQ(at(208, 132), drawn);
  EXPECT_GE(at(110, 132), 128);  // drawn again at -153
}

TEST_F(Starfield, JitterLeavesNoTrail) {
  park_all();
  field->star[0] = {20, 10, 0};
  field->drugtoggle();
  bool wandered = false;
  for (int frame = 1; frame <= 40; ++frame) {
    field->plot();
    wandered |= field->star[0].x != 20 || field->star[0].y != 10;
    ASSERT_EQ(nonzero().size(), 1u) << "frame " << frame;
  }
  EXPECT_TRUE(wandered);
}

TEST_F(Starfield, AStarLives171Frames) {
  park_all();  // star 0 is one of them: just respawned at 255 in the centre column
  field->star[0] = {0, 0, 255};
  const int centre = offset_of(160, 108);
  int last_colour = 0;
  for (int frame = 1; frame <= 169; ++frame) {
    field->plot();
    ASSERT_EQ(field->star[0].z, 255 - 3 * frame);
    ASSERT_EQ(nonzero(), std::vector<int>{centre}) << "frame " << frame;
    int colour = pc::machine().vga_memory[centre];
    if (frame == 1) {
      EXPECT_EQ(colour, 129);  // first drawn at 252
    }
    EXPECT_GE(colour, last_colour) << "frame " << frame;
    last_colour = colour;
  }
  EXPECT_EQ(last_colour, 255);  // at -252

  field->plot();  // the 170th: at -255, drawn in colour 0
  EXPECT_EQ(field->star[0].z, -255);
  EXPECT_TRUE(nonzero().empty());

  field->plot();  // the 171st: past the eye, started again
  EXPECT_EQ(field->star[0].z, 255);
  EXPECT_GE(field->star[0].x, -320);
  EXPECT_LE(field->star[0].x, 319);
  EXPECT_GE(field->star[0].y, -200);
  EXPECT_LE(field->star[0].y, 199);
  EXPECT_TRUE(nonzero().empty()) << "a respawned star waits for the next frame to be drawn";
}

TEST_F(Starfield, DrugToggleFlipsTheJitter) {
  for (int toggles = 0; toggles <= 3; ++toggles) {
    park_all();
    field->drug = 0;
    for (int i = 0; i < toggles; ++i) field->drugtoggle();
    const bool jitter = toggles % 2 == 1;
    EXPECT_EQ(field->drug, jitter ? 1 : 0) << toggles << " toggles";
    const uint32_t state = pc::machine().rand_state;
    field->plot();  // nobody respawns: only the jitter draws
    EXPECT_EQ(pc::machine().rand_state != state, jitter) << toggles << " toggles";
    bool moved = false;
    for (const auto& star : field->star) moved |= star.x != -320 || star.y != -200;
    EXPECT_EQ(moved, jitter) << toggles << " toggles";
  }
}

TEST_F(Starfield, DrawsComeStarByStarJitterFirstThenRespawn) {
  park_all();
  field->star[0] = {30, 20, 100};
  field->star[1] = {7, 7, -253};  // respawns in this frame
  field->star[2] = {-30, 40, 50};
  field->drugtoggle();
  const uint32_t seed = 12345;
  pc::machine().rand_state = seed;
  struct Position {
    int x, y, z;
  };
  std::vector<Position> before;
  for (const auto& star : field->star) before.push_back({star.x, star.y, star.z});
  field->plot();

  uint32_t state = seed;
  auto draw = [&state](int n) {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF) * n / 32768;
  };
  for (int q = 0; q < 500; ++q) {
    int x = before[q].x + draw(3) - 1;
    int y = before[q].y + draw(3) - 1;
    int z = before[q].z - 3;
    if (q == 1) {
      x = draw(640) - 320;
      y = draw(400) - 200;
      z = 255;
    }
    ASSERT_EQ(field->star[q].x, x) << "star " << q;
    ASSERT_EQ(field->star[q].y, y) << "star " << q;
    ASSERT_EQ(field->star[q].z, z) << "star " << q;
  }
}

}  // namespace
