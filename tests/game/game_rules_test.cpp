// The frame loop's rules as a player meets them: one shot a press, at most three in
// flight, the mouse steering the ship by a hundredth of a unit a count, D toggling the
// stars' jitter, and Esc ending the game after a full frame.
//
// Shots show only as yellow pixels, and never over the ship. A shot starts at the back of
// the ship's left bottom rail; from the start position its first steps towards the
// centre of the screen run along one of the ship's own lines and stay hidden. So the
// shot tests first steer the ship into its top-left corner, from where every step of a
// shot's flight shows.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "src/MAIN.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_host.h"

namespace {

using Pixel = std::pair<int, int>;
using Screen = std::array<uint8_t, pc::kVgaWindowBytes>;

using test::offset_of;

// Keeps the credits off the test's output.
class QuietConsole {
 public:
  QuietConsole() : file_(std::tmpfile()) { pc::run().text_out = file_; }
  ~QuietConsole() {
    pc::run().text_out = stdout;
    std::fclose(file_);
  }

 private:
  FILE* file_;
};

// The yellow pixels of the play area: the shots in flight that are not hidden.
std::set<Pixel> yellow(const pc::Machine& m) {
  std::set<Pixel> found;
  for (int offset = 16 * 320; offset < pc::kVisibleBytes; ++offset) {
    if (m.vga_memory[offset] == 14) found.insert({offset % 320, offset / 320});
  }
  return found;
}

// Where a shot launched from the ship at (ship_x, ship_y) shows after `age` frames of
// flight, its launch frame counting as the first: at depth -234 + 3 * age.
Pixel shot_pixel(float ship_x, float ship_y, int age) {
  const float x = static_cast<float>(ship_x - 1.0), y = static_cast<float>(ship_y + 1.0);
  const float z = -234.0f + 3.0f * static_cast<float>(age);
  const float x2d = 256 * (x / (z + 256)) + 160, y2d = 256 * (y / (z + 256)) + 108;
  return {static_cast<int>(x2d), static_cast<int>(y2d)};
}

constexpr float kCornerX = -8.0f, kCornerY = -4.0f;

// Frame 0 steers the ship into its top-left corner; from frame 1 on, 'X' holds the left
// button down for a frame and '.' leaves it up.
std::vector<test::ScriptFrame> from_the_corner(const std::string& buttons) {
  std::vector<test::ScriptFrame> script(1 + buttons.size());
  script[0].dx = -1000;
  script[0].dy = -1000;
  for (size_t i = 0; i < buttons.size(); ++i) script[1 + i].buttons = buttons[i] == 'X' ? 1 : 0;
  return script;
}

TEST(Firing, EachPressLaunchesOneShotWhileASlotIsFree) {
  struct Case {
    const char* what;
    std::string buttons;
    int seen_at;                // the frame whose key test looks at the screen
    std::vector<int> launches;  // the frames that launched the shots then in flight
  };
  const Case cases[] = {
      {"no press", ".....", 6, {}},
      {"a press: drawn in its own frame, one step out", "X", 2, {1}},
      {"held down: one shot, not a stream", "XXXXXXXXXX", 11, {1}},
      {"released for a frame, pressed again", "X.X", 4, {1, 3}},
      {"three presses", "X..X.X", 7, {1, 4, 6}},
      {"a fourth press with all three in flight", "X.X.X.X", 8, {1, 3, 5}},
  };
  for (const Case& c : cases) {
    QuietConsole console;
    test::ScriptedHost host;
    host.script = from_the_corner(c.buttons);
    host.frame_limit = c.seen_at;
    std::set<Pixel> seen;
    host.on_frame = [&](pc::Machine& m, uint64_t frame) {
      if (frame == static_cast<uint64_t>(c.seen_at)) seen = yellow(m);
    };
    test::run_game(host);
    std::set<Pixel> expected;
    for (int launch : c.launches) {
      expected.insert(shot_pixel(kCornerX, kCornerY, c.seen_at - launch));
    }
    EXPECT_EQ(seen, expected) << c.what;
  }
}

TEST(Firing, APressWithEverySlotInFlightIsUsedUpUntilTheButtonIsReleased) {
  // Shots from frames 1, 3 and 5; the press of frame 7 finds no slot and is held on
  // through frame 200, long after all three have ended (frames 164, 166 and 168).
  QuietConsole console;
  test::ScriptedHost host;
  host.script = from_the_corner("X.X.X." + std::string(200 - 6, 'X') + ".X");
  ASSERT_EQ(host.script.size(), 203u);
  host.frame_limit = 203;
  std::vector<std::set<Pixel>> seen(204);
  host.on_frame = [&](pc::Machine& m, uint64_t frame) { seen[frame] = yellow(m); };
  test::run_game(host);

  EXPECT_EQ(seen[8].size(), 3u);
  for (int frame = 169; frame <= 202; ++frame) {
    EXPECT_TRUE(seen[frame].empty()) << "frame " << frame;
  }
  EXPECT_EQ(seen[203], std::set<Pixel>{shot_pixel(kCornerX, kCornerY, 1)});
}

TEST(Firing, ANewShotTakesTheLowestFreeSlot) {
  // Slot 0 is launched in frame 1 and frees in frame 164. Slot 1 is launched in frame 163.
  // In frame 165 slots 0 and 2 are free, and the new shot goes to slot 0, so it is plotted
  // before slot 1's shot. The ship has moved between the two launches just so far that
  // the new shot's first pixel is the one slot 1's shot drew in frame 164: slot 1's
  // erase, coming later in the frame, takes it away again. From slot 2 it would show.
  QuietConsole console;
  test::ScriptedHost host;
  host.script = from_the_corner("X" + std::string(161, '.') + "X.X");
  ASSERT_EQ(host.script.size(), 166u);
  host.script[164].dx = 95;  // the ship to (-7.05, -3.7)
  host.script[164].dy = 30;
  host.frame_limit = 167;
  std::vector<std::set<Pixel>> seen(168);
  host.on_frame = [&](pc::Machine& m, uint64_t frame) { seen[frame] = yellow(m); };
  test::run_game(host);

  const float moved_x = kCornerX + 0.95f, moved_y = kCornerY + 0.3f;
  const Pixel new_first = shot_pixel(moved_x, moved_y, 1);
  ASSERT_EQ(new_first, shot_pixel(kCornerX, kCornerY, 2)) << "the two paths do not meet";
  EXPECT_EQ(seen[166], std::set<Pixel>{shot_pixel(kCornerX, kCornerY, 3)});
  EXPECT_EQ(seen[167],
            (std::set<Pixel>{shot_pixel(kCornerX, kCornerY, 4), shot_pixel(moved_x, moved_y, 2)}));
}

// A host on which the player clicks while the game waits out its 10 ms.
class QuickClicker : public test::ScriptedHost {
 public:
  void delay_ms(pc::Machine& machine, uint32_t ms) override {
    machine.mouse.set_buttons(pc::kLeftButton);
    test::ScriptedHost::delay_ms(machine, ms);
    machine.mouse.set_buttons(0);
  }
};

TEST(Firing, AClickBetweenTwoSamplesLaunchesNothing) {
  QuietConsole console;
  QuickClicker host;
  host.script = from_the_corner(std::string(20, '.'));
  bool any = false;
  host.on_frame = [&](pc::Machine& m, uint64_t) { any |= !yellow(m).empty(); };
  test::run_game(host);
  EXPECT_FALSE(any);
}

// Steering.

// The pixels of a ship at (x, y) drawn on an empty screen.
std::set<int> ship_picture(float x, float y) {
  test::ScriptedHost host;
  test::power_on_13h(host);
  ship s;
  s.currentX = x;
  s.currentY = y;
  s.plot();
  std::set<int> found;
  for (int offset = 0; offset < pc::kVisibleBytes; ++offset) {
    if (pc::machine().vga_memory[offset] == 4) found.insert(offset);
  }
  pc::end_of_run();
  return found;
}

TEST(Steering, EachCountMovesTheShipAHundredthOfAUnit) {
  struct Case {
    int16_t dx, dy;
    float x, y;
  };
  const Case cases[] = {
      {250, 0, 2.5f, 0.0f},  {-3, 0, -0.03f, 0.0f},    {0, 250, 0.0f, 2.5f},
      {0, -3, 0.0f, -0.03f}, {-250, 120, -2.5f, 1.2f}, {1000, -1000, 8.0f, -4.0f},
  };
  const std::set<int> at_start = ship_picture(0.0f, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "counts (" << c.dx << ", " << c.dy << ")");
    const std::set<int> expected = ship_picture(c.x, c.y);
    ASSERT_NE(expected, at_start);

    QuietConsole console;
    test::ScriptedHost host;
    host.script = {{{}, c.dx, c.dy, 0}};
    Screen picture{};
    host.on_frame = [&](pc::Machine& m, uint64_t frame) {
      if (frame == 1) picture = m.vga_memory;
    };
    test::run_game(host);
    // The ship's pixels are red, or blue where the enemy has drawn over them.
    std::set<int> red;
    for (int offset = 16 * 320; offset < pc::kVisibleBytes; ++offset) {
      if (picture[offset] == 4) red.insert(offset);
    }
    for (int offset : expected) {
      EXPECT_TRUE(picture[offset] == 4 || picture[offset] == 1) << "offset " << offset;
    }
    for (int offset : red) EXPECT_TRUE(expected.count(offset)) << "offset " << offset;
  }
}

TEST(Steering, AStillMouseLeavesTheShipAsItWas) {
  // The enemy's points cross the ship's lines on their way out. Without motion the ship
  // is not redrawn, so they stay blue; the first move, in frame 70, when the enemy has
  // flown past the ship, repaints the whole ship.
  QuietConsole console;
  test::ScriptedHost host;
  host.script.resize(71);
  host.script[70].dx = 1;
  Screen still{}, moved{};
  host.on_frame = [&](pc::Machine& m, uint64_t frame) {
    if (frame == 70) still = m.vga_memory;
    if (frame == 71) moved = m.vga_memory;
  };
  test::run_game(host);

  std::vector<int> covered;
  for (int offset : ship_picture(0.0f, 0.0f)) {
    if (still[offset] == 1) {
      covered.push_back(offset);
    } else {
      EXPECT_EQ(still[offset], 4) << "offset " << offset;
    }
  }
  ASSERT_FALSE(covered.empty());
  const std::set<int> after_move = ship_picture(0.01f, 0.0f);
  for (int offset : covered) {
    EXPECT_EQ(moved[offset], after_move.count(offset) ? 4 : 0) << "offset " << offset;
  }
}

// Keys.

// How many numbers the generator gave out between two of its states.
int draws_between(uint32_t from, uint32_t to) {
  for (int n = 0; n <= 5000; ++n, from = from * 22695477u + 1u) {
    if (from == to) return n;
  }
  return -1;
}

TEST(Keys, DOrLowerDTogglesTheJitterAndNothingElseDoes) {
  struct Case {
    const char* what;
    std::vector<std::vector<pc::KeyStroke>> keys;  // frame by frame
    std::string jitter;                            // frame by frame: '+' on, '.' off
  };
  const Case cases[] = {
      {"d", {{}, {{'d', 0}}}, ".+++++"},
      {"D", {{}, {{'D', 0}}}, ".+++++"},
      {"d, then D", {{}, {{'d', 0}}, {}, {{'D', 0}}}, ".++..."},
      {"d, d", {{{'d', 0}}, {{'d', 0}}}, "+....."},
      {"F10: 0, then 68", {{}, {{0, 68}}}, "..++++"},
      {"two at once, one a frame", {{{'D', 0}, {'d', 0}}}, "+....."},
      {"other keys",
       {{{'x', 0}}, {{'e', 0}}, {{0, pc::key::kScanF1}}, {{'c', 0}}, {{13, 0}}, {{'0', 0}}},
       "......"},
  };
  for (const Case& c : cases) {
    QuietConsole console;
    test::ScriptedHost host;
    host.script.resize(c.jitter.size());
    for (size_t f = 0; f < c.keys.size(); ++f) host.script[f].keys = c.keys[f];
    std::vector<uint32_t> states;
    host.on_frame = [&](pc::Machine& m, uint64_t) { states.push_back(m.rand_state); };
    test::run_game(host);
    ASSERT_EQ(states.size(), c.jitter.size() + 1);
    std::string seen;
    for (size_t f = 0; f < c.jitter.size(); ++f) {
      // 500 stars draw twice each in a jittering frame; otherwise only respawns draw.
      const int draws = draws_between(states[f], states[f + 1]);
      ASSERT_GE(draws, 0);
      seen += draws >= 1000 ? '+' : '.';
    }
    EXPECT_EQ(seen, c.jitter) << c.what;
  }
}

// A host that keeps the picture as each frame's wait begins: the last is the game's
// last, before the switch back to text clears the screen.
class LastPicture : public test::ScriptedHost {
 public:
  void delay_ms(pc::Machine& machine, uint32_t ms) override {
    picture = machine.vga_memory;
    test::ScriptedHost::delay_ms(machine, ms);
  }
  Screen picture{};
};

TEST(Keys, TheEscFrameIsPlayedToItsEnd) {
  // The same input twice, once with Esc: the Esc frame steers, fires and moves everything
  // exactly as the frame without it.
  QuietConsole console;
  std::vector<test::ScriptFrame> script = from_the_corner("X");
  script[1].dx = 250;  // to (-5.5, 0), clear of the shot's first pixel
  script[1].dy = 400;

  test::ScriptedHost plain;
  plain.script = script;
  Screen after_plain{};
  plain.on_frame = [&](pc::Machine& m, uint64_t frame) {
    if (frame == 2) after_plain = m.vga_memory;
  };
  test::run_game(plain);
  // Fired from where the ship stood before the frame's move.
  const Pixel first = shot_pixel(kCornerX, kCornerY, 1);
  EXPECT_EQ(after_plain[offset_of(first.first, first.second)], 14);

  LastPicture ending;
  script[1].keys = {{pc::key::kEscape, 1}};
  ending.script = script;
  ending.script.push_back({});
  EXPECT_EQ(test::run_game(ending), std::nullopt);
  EXPECT_EQ(ending.calls(test::Call::kDelay).size(), 2u);
  EXPECT_TRUE(ending.picture == after_plain);
}

}  // namespace
