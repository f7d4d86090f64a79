// A gamepad as the game's mouse and keys: the stick steers at a speed set by time, not
// by how often it is polled; A fires; X and Start give one key per press.
#include "hosts/core/input/gamepad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mouse_driver.h"

namespace host {
namespace {

// Readings are stamped in microseconds, so a total held for this long is also a speed in counts
// per second.
constexpr uint64_t kSecondUs = 1'000'000;

// Leaves the buttons at their `PadState` defaults, so only the stick can cause a result.
PadState stick(float x, float y) {
  PadState pad;
  pad.left_x = x;
  pad.left_y = y;
  return pad;
}

// Sums of whole counts; a fraction still carried inside the mapping is not in them.
struct Totals {
  int64_t dx = 0;
  int64_t dy = 0;
};

// Polls `pad` every `poll_us` from 0, and once more at `for_us`, as a host's loop would.
Totals hold(const PadState& pad, uint64_t for_us, uint64_t poll_us) {
  // A fresh mapping per call, since it keeps the last time and the carried fraction between
  // readings. The poll at 0 only starts its clock.
  GamepadMapping mapping;
  Totals totals;
  auto poll = [&](uint64_t t_us) {
    PadInput input = mapping.read(pad, t_us);
    totals.dx += input.dx;
    totals.dy += input.dy;
  };
  for (uint64_t t_us = 0; t_us < for_us; t_us += poll_us) poll(t_us);
  // The loop stops short of `for_us`, so this poll closes the last interval. Polling every 7,000
  // us for a second, the loop ends at 994,000 and this adds the remaining 6,000; without it the
  // total would fall about 10 counts short.
  poll(for_us);
  return totals;
}

// A stick pushed `fraction` of the way from the dead zone's edge to full: 0.5 is half speed.
float past_dead_zone(double fraction) {
  // A fraction of 0 gives the edge itself and 1 gives 1.0, so the expected speed is 1600 times the
  // fraction.
  return static_cast<float>(GamepadMapping::kDeadZone +
                            (1.0 - GamepadMapping::kDeadZone) * fraction);
}

TEST(GamepadMapping, FullDeflectionCrossesTheShipsRangeInASecondHoweverOftenPolled) {
  // A fraction of a count may still be carried at the end: within one count.
  for (uint64_t poll_us : {1'000u, 7'000u, 10'000u, 16'667u, 33'333u, 100'000u}) {
    Totals right = hold(stick(1.0f, 0.0f), kSecondUs, poll_us);
    EXPECT_NEAR(right.dx, 1600, 1) << "polled every " << poll_us << " us";
    EXPECT_EQ(right.dy, 0) << "polled every " << poll_us << " us";
    // Each axis reaches full speed by itself: a diagonal gives 1600 on both, not a vector scaled
    // down to length 1600. Negative y gives negative dy, with no flip.
    Totals up_left = hold(stick(-1.0f, -1.0f), kSecondUs, poll_us);
    EXPECT_NEAR(up_left.dx, -1600, 1) << "polled every " << poll_us << " us";
    EXPECT_NEAR(up_left.dy, -1600, 1) << "polled every " << poll_us << " us";
  }
}

TEST(GamepadMapping, TheDeadZoneRestsAndTheLiveRangeIsLinearFromItsEdge) {
  struct Case {
    const char* what;
    float x;
    int64_t counts_per_second;
  };
  // Inside the zone nothing moves, and speed grows from zero at its edge: a quarter of the live
  // range gives 0.25 * 1600 = 400. Past full the value is clamped, so 7.0 still gives 1600, and
  // NaN counts as rest.
  const Case cases[] = {
      {"centred", 0.0f, 0},
      {"a worn stick's rest", 0.2f, 0},
      {"the dead zone's edge", static_cast<float>(GamepadMapping::kDeadZone), 0},
      {"the other way", -0.2f, 0},
      {"a quarter of the live range", past_dead_zone(0.25), 400},
      {"half of it", past_dead_zone(0.5), 800},
      {"half of it, to the left", -past_dead_zone(0.5), -800},
      {"beyond full counts as full (SDL's -32768 / 32767)", -1.0001f, -1600},
      {"far beyond", 7.0f, 1600},
      {"not a number", NAN, 0},
  };
  for (const Case& c : cases) {
    Totals totals = hold(stick(c.x, 0.0f), kSecondUs, 10'000);
    EXPECT_NEAR(totals.dx, c.counts_per_second, 1) << c.what;
  }
}

TEST(GamepadMapping, SlowMotionAddsUpAndALetGoStickLeavesNothingBehind) {
  // A tenth of a count per 10 ms poll: nothing without the carry.
  const float creep = past_dead_zone(10.0 / 1600.0);
  // 100 intervals of 0.1 add up to 10 counts; rounding each poll by itself would give 0.
  EXPECT_NEAR(hold(stick(creep, 0.0f), kSecondUs, 10'000).dx, 10, 1);

  // 0.6 of a count in one poll is carried; letting go drops it.
  const float some = past_dead_zone(0.6 / (1600.0 * 0.01));
  GamepadMapping mapping;
  mapping.read(stick(some, 0.0f), 0);
  EXPECT_EQ(mapping.read(stick(some, 0.0f), 10'000).dx, 0);
  // The centred reading must come between the two pushes, as it is what clears the carried 0.6.
  EXPECT_EQ(mapping.read(stick(0.0f, 0.0f), 20'000).dx, 0);
  // Had the old 0.6 survived, this would reach 1.2 and return 1.
  EXPECT_EQ(mapping.read(stick(some, 0.0f), 30'000).dx, 0)
      << "the fraction from before the stick was let go";
  // Now 0.6 + 0.6 = 1.2: one count goes out and 0.2 stays behind.
  EXPECT_EQ(mapping.read(stick(some, 0.0f), 40'000).dx, 1);
}

TEST(GamepadMapping, TimeDecidesTheMotionNotThePolls) {
  struct Case {
    const char* what;
    std::vector<uint64_t> polls_us;
    int64_t dx;
  };
  // At full speed 100,000 us is worth 160 counts. The five-second gap would be 8000 uncapped but
  // yields 160. For the clock that goes back, the steps give 160, 0 and then 80, measured from the
  // earlier time of 50,000.
  const Case cases[] = {
      {"the first reading has no time behind it", {500'000}, 0},
      {"a long gap is a pause: no further than kMaxStepUs", {0, 5 * kSecondUs}, 160},
      {"a clock gone back moves nothing, then goes on from there",
       {0, 100'000, 50'000, 100'000},
       160 + 80},
      {"two readings at the same time", {0, 50'000, 50'000}, 80},
  };
  for (const Case& c : cases) {
    GamepadMapping mapping;
    int64_t dx = 0;
    for (uint64_t t_us : c.polls_us) dx += mapping.read(stick(1.0f, 0.0f), t_us).dx;
    EXPECT_NEAR(dx, c.dx, 1) << c.what;
  }
}

// The keys and buttons over a run of readings, one letter per reading's stroke.
struct Press {
  bool a, x, start;
};

// `buttons` has one entry per reading, while `keys` grows only when a stroke comes out, so their
// lengths differ.
struct Seen {
  std::string keys;
  std::vector<uint16_t> buttons;
};

// Takes the mapping by reference so that a caller can carry its state from one run into the next.
// Time restarts at 10,000 us on each call, which does not matter here because the stick stays
// centred.
Seen play(GamepadMapping& mapping, const std::vector<Press>& presses) {
  Seen seen;
  uint64_t t_us = 0;
  for (const Press& press : presses) {
    PadState pad;
    pad.a = press.a;
    pad.x = press.x;
    pad.start = press.start;
    PadInput input = mapping.read(pad, t_us += 10'000);
    for (const pc::KeyStroke& stroke : input.strokes()) {
      // Escape is written as E to keep the expected strings readable. Strokes are appended in the
      // order given, which lets "dE" check the order within one reading.
      seen.keys += stroke.character == pc::key::kEscape ? 'E' : static_cast<char>(stroke.character);
    }
    seen.buttons.push_back(input.buttons);
  }
  return seen;
}

TEST(GamepadMapping, AFiresXTogglesTheJitterStartEnds) {
  constexpr Press kNone{false, false, false};
  constexpr Press kA{true, false, false};
  constexpr Press kX{false, true, false};
  constexpr Press kStart{false, false, true};
  constexpr Press kXAndStart{false, true, true};
  constexpr uint16_t kLeft = pc::kLeftButton;
  struct Case {
    const char* what;
    std::vector<Press> presses;
    std::string keys;
    std::vector<uint16_t> buttons;
  };
  // Most runs open with nothing pressed because X and Start need a release seen before a press
  // counts. A has no such rule: its bit simply follows the button in each reading.
  const Case cases[] = {
      {"A is the left button while held", {kNone, kA, kA, kNone}, "", {0, kLeft, kLeft, 0}},
      {"X held is one d", {kNone, kX, kX, kX, kNone}, "d", {0, 0, 0, 0, 0}},
      {"X pressed twice is two", {kNone, kX, kNone, kX}, "dd", {0, 0, 0, 0}},
      {"Start is one Esc", {kNone, kStart, kStart}, "E", {0, 0, 0}},
      {"X and Start at once: the jitter key first", {kNone, kXAndStart}, "dE", {0, 0}},
      {"X and Start held as the pad appears must go up first",
       {kXAndStart, kXAndStart, kNone, kX},
       "d",
       {0, 0, 0, 0}},
      {"A held as the pad appears fires: the game wants a fresh press anyway",
       {kA, kNone},
       "",
       {kLeft, 0}},
  };
  for (const Case& c : cases) {
    GamepadMapping mapping;
    Seen seen = play(mapping, c.presses);
    EXPECT_EQ(seen.keys, c.keys) << c.what;
    EXPECT_EQ(seen.buttons, c.buttons) << c.what;
  }
}

TEST(GamepadMapping, AResetPadStartsAfresh) {
  GamepadMapping mapping;
  mapping.read(stick(1.0f, 0.0f), 0);
  // Shows the stick was really moving before the reset; without the reset, the next reading would
  // add about 80 counts.
  EXPECT_GT(mapping.read(stick(1.0f, 0.0f), 50'000).dx, 0);
  mapping.reset();
  EXPECT_EQ(mapping.read(stick(1.0f, 0.0f), 100'000).dx, 0) << "no time behind a new pad";

  GamepadMapping pad;
  EXPECT_EQ(play(pad, {{false, false, false}, {false, false, true}, {false, false, false}}).keys,
            "E");
  pad.reset();
  // The first run ended with Start released, so without the reset this press would give another E.
  EXPECT_EQ(play(pad, {{false, false, true}}).keys, "") << "Start held as the new pad appears";
}

}  // namespace
}  // namespace host
