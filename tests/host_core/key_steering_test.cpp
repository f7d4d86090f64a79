// The keyboard as the game's mouse: which keys steer, the steady motion of a held
// arrow, and Space as the left button.
#include "hosts/core/input/key_steering.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/mouse_driver.h"

namespace host {
namespace {

// Checks which keys steer and what motion and buttons they give, with times passed in as
// microseconds, so no case waits on a real clock. One test maps key presses to steering keys. The
// motion cases play timed events through motion_after into a fresh KeySteering and compare each
// reading, while the button tests call press, release and release_all directly. A reading covers
// the time since the one before it, so the times in a case run forward.
constexpr uint64_t kMs = 1'000;
// A frame's worth of a held key: 10 ms at kCountsPerSecond.
constexpr int32_t kFrameCounts = 16;

KeyDown named(NamedKey key, bool ctrl = false, bool alt = false) {
  KeyDown down;
  down.named = key;
  down.ctrl = ctrl;
  down.alt = alt;
  return down;
}

KeyDown typed(char32_t character, bool ctrl = false, bool alt = false) {
  KeyDown down;
  down.character = character;
  down.ctrl = ctrl;
  down.alt = alt;
  return down;
}

// Ctrl makes a difference only for Space here: Ctrl+Up still steers, Ctrl+Space gives nullopt. A
// key that does not steer is expected as nullopt, so a wrong match fails as surely as a missed
// one.
TEST(KeySteering, TheArrowsAndSpaceAreTheSteeringKeys) {
  struct Case {
    const char* what;
    KeyDown key;
    std::optional<SteeringKey> steers;
  };
  const Case cases[] = {
      {"Left", named(NamedKey::kLeft), SteeringKey::kLeft},
      {"Right", named(NamedKey::kRight), SteeringKey::kRight},
      {"Up", named(NamedKey::kUp), SteeringKey::kUp},
      {"Down", named(NamedKey::kDown), SteeringKey::kDown},
      {"Ctrl+Up still steers", named(NamedKey::kUp, true), SteeringKey::kUp},
      {"Alt+Left is the desktop's", named(NamedKey::kLeft, false, true), std::nullopt},
      {"Space", typed(U' '), SteeringKey::kFire},
      {"Ctrl+Space is no shot", typed(U' ', true), std::nullopt},
      {"Home", named(NamedKey::kHome), std::nullopt},
      {"d", typed(U'd'), std::nullopt},
      {"Esc", named(NamedKey::kEscape), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(steering_key(c.key), c.steers) << c.what;
}

// A case lists these in time order, because motion_after stops at the first event later than the
// read.
struct Event {
  bool down;
  SteeringKey key;
  uint64_t at_us;
};

// The motion taken at each of `take_at_us`, the events before each take applied first.
std::vector<KeyMotion> motion_after(const std::vector<Event>& events,
                                    const std::vector<uint64_t>& take_at_us) {
  KeySteering keys;
  std::vector<KeyMotion> taken;
  size_t next = 0;
  for (uint64_t take_us : take_at_us) {
    // An event at the very time of a read is applied before it. The index carries over from read
    // to read, so no event is applied twice, and one later than the last read is not applied.
    for (; next < events.size() && events[next].at_us <= take_us; ++next) {
      const Event& e = events[next];
      if (e.down) {
        keys.press(e.key, e.at_us);
      } else {
        keys.release(e.key, e.at_us);
      }
    }
    taken.push_back(keys.take_motion(take_us));
  }
  return taken;
}

}  // namespace

// Declared outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup
// in KeyMotion's own namespace, which does not look into an unnamed one. Without it a failed
// comparison would not show dx and dy in this form.
void PrintTo(const KeyMotion& m, std::ostream* os) { *os << "(" << m.dx << ", " << m.dy << ")"; }

namespace {

TEST(KeySteering, AHeldArrowIsSteadyMotionByTheTimeItWasHeld) {
  using K = SteeringKey;
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<uint64_t> take_at_us;
    // One entry for each read; the vectors are compared whole, so a wrong count fails too.
    std::vector<KeyMotion> motion;
  };
  // At 16 counts in 10 ms, a read every 250 us adds 0.4: the sums 0.4 and 0.8 give 0, 1.2 gives 1
  // and leaves 0.2, then 0.6 gives 0 and 1.0 gives 1.
  const Case cases[] = {
      {"held right for three frames",
       {{true, K::kRight, 0}},
       {10 * kMs, 20 * kMs, 30 * kMs},
       {{kFrameCounts, 0}, {kFrameCounts, 0}, {kFrameCounts, 0}}},
      {"left and up are negative",
       {{true, K::kLeft, 0}, {true, K::kUp, 0}},
       {10 * kMs},
       {{-kFrameCounts, -kFrameCounts}}},
      {"down", {{true, K::kDown, 0}}, {10 * kMs}, {{0, kFrameCounts}}},
      {"let go mid-frame: the time it was held",
       {{true, K::kRight, 0}, {false, K::kRight, 5 * kMs}},
       {10 * kMs, 20 * kMs},
       {{kFrameCounts / 2, 0}, {0, 0}}},
      {"a press and release between two reads still moves",
       {{true, K::kRight, 2 * kMs}, {false, K::kRight, 7 * kMs}},
       {10 * kMs},
       {{kFrameCounts / 2, 0}}},
      {"readings 0.4 counts apart add up: the fractions are carried",
       {{true, K::kRight, 0}},
       {kMs / 4, kMs / 2, 3 * kMs / 4, kMs, 5 * kMs / 4},
       {{0, 0}, {0, 0}, {1, 0}, {0, 0}, {1, 0}}},
      {"left and right together cancel",
       {{true, K::kRight, 0}, {true, K::kLeft, 0}},
       {10 * kMs},
       {{0, 0}}},
      {"the keyboard's repeat changes nothing",
       {{true, K::kRight, 0}, {true, K::kRight, 5 * kMs}},
       {10 * kMs},
       {{kFrameCounts, 0}}},
      {"a long stall moves no further than kMaxStepUs",
       {{true, K::kRight, 0}},
       {5'000 * kMs},
       {{static_cast<int32_t>(KeySteering::kCountsPerSecond * KeySteering::kMaxStepUs / 1'000'000),
         0}}},
      {"Space moves nothing", {{true, K::kFire, 0}}, {10 * kMs}, {{0, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(motion_after(c.events, c.take_at_us), c.motion) << c.what;
}

TEST(KeySteering, SpaceIsTheLeftButtonWhileHeld) {
  KeySteering keys;
  EXPECT_EQ(keys.buttons(), 0);
  keys.press(SteeringKey::kFire, 0);
  EXPECT_EQ(keys.buttons(), pc::kLeftButton);
  keys.press(SteeringKey::kRight, 0);
  keys.release(SteeringKey::kRight, kMs);
  EXPECT_EQ(keys.buttons(), pc::kLeftButton) << "an arrow is no button";
  keys.release(SteeringKey::kFire, kMs);
  EXPECT_EQ(keys.buttons(), 0);
}

TEST(KeySteering, WithTheKeyboardGoneEveryKeyIsUp) {
  KeySteering keys;
  keys.press(SteeringKey::kRight, 0);
  keys.press(SteeringKey::kFire, 0);
  // The arrow was down from 0 to 10 ms, so the read at 20 ms gives 16 counts, not 32: letting go
  // ends the motion but keeps what was earned and not yet read.
  keys.release_all(10 * kMs);
  EXPECT_EQ(keys.buttons(), 0);
  EXPECT_EQ(keys.take_motion(20 * kMs), (KeyMotion{kFrameCounts, 0})) << "held until then";
  EXPECT_EQ(keys.take_motion(30 * kMs), (KeyMotion{0, 0}));
}

}  // namespace
}  // namespace host
