// A replay's keys: pause, speed, skip to the end, and how long the game's wait lasts.
#include "hosts/core/run/replay_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// Only the character and the Ctrl flag are set; the named key keeps its default, so a case for
// Ctrl+P differs from one for P by that flag alone.
KeyDown typed(char32_t character, bool ctrl = false) {
  KeyDown down;
  down.character = character;
  down.ctrl = ctrl;
  return down;
}

// The counterpart of typed() for keys without a character, which is left at its default.
KeyDown named(NamedKey key) {
  KeyDown down;
  down.named = key;
  return down;
}

TEST(ReplayControl, TheKeysPauseSpeedUpAndSkip) {
  struct Case {
    const char* what;
    std::vector<KeyDown> keys;
    // True when key_down() took each key of the case, and so also true for a case with no keys.
    bool all_taken;
    std::string state;
    // Speed divides the wait: 10 ms is 10'000 us, so 2x gives 5'000 and 4x gives 2'500. A pause
    // leaves it at 10'000, and skipping makes it 0.
    uint64_t delay_us;  // of the game's 10 ms
  };
  const Case cases[] = {
      {"no key: the game's own pace", {}, true, "", 10'000},
      {"P pauses", {typed(U'p')}, true, "paused", 10'000},
      {"Shift+P too", {typed(U'P')}, true, "paused", 10'000},
      {"Space pauses, and again goes on", {typed(U' '), typed(U' ')}, true, "", 10'000},
      {"2 is twice the speed", {typed(U'2')}, true, "2x", 5'000},
      {"4 is four times", {typed(U'4')}, true, "4x", 2'500},
      {"1 is the game's own again", {typed(U'4'), typed(U'1')}, true, "", 10'000},
      {"paused at 2x, then on at 2x", {typed(U'2'), typed(U'p'), typed(U'p')}, true, "2x", 5'000},
      {"End skips to the end, with no wait",
       {named(NamedKey::kEnd)},
       true,
       "skipping to the end",
       0},
      {"End also ends a pause",
       {typed(U'p'), named(NamedKey::kEnd)},
       true,
       "skipping to the end",
       0},
      {"skipping, the other keys do nothing",
       {named(NamedKey::kEnd), typed(U'p')},
       false,
       "skipping to the end",
       0},
      {"other keys are not the replay's", {typed(U'd')}, false, "", 10'000},
      {"3 is no speed", {typed(U'3')}, false, "", 10'000},
      {"Ctrl+P is no pause", {typed(U'p', true)}, false, "", 10'000},
      {"Home is not End", {named(NamedKey::kHome)}, false, "", 10'000},
  };
  for (const Case& c : cases) {
    ReplayControl replay;
    bool all_taken = true;
    // key_down() stands left of && so that a key still reaches the replay after an earlier one was
    // refused; the other way round, short-circuiting would drop it. With End then P, the results
    // are true and false, so all_taken ends false.
    for (const KeyDown& key : c.keys) all_taken = replay.key_down(key) && all_taken;
    EXPECT_EQ(all_taken, c.all_taken) << c.what;
    EXPECT_EQ(replay.state(), c.state) << c.what;
    EXPECT_EQ(replay.delay_us(10), c.delay_us) << c.what;
    // Both flags are checked against the state text, so a case at "2x" must be neither paused nor
    // skipping.
    EXPECT_EQ(replay.paused(), c.state == "paused") << c.what;
    EXPECT_EQ(replay.skipping(), c.state == "skipping to the end") << c.what;
  }
}

// The page's buttons reach the same state as the keys.
TEST(ReplayControl, AHostsOwnControlsPauseGoOnAtASpeedAndSkip) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture; they act only on the
    // replay passed in.
    void (*act)(ReplayControl&);
    std::string state;
  };
  const Case cases[] = {
      {"paused", [](ReplayControl& r) { r.pause(); }, "paused"},
      {"paused, then on at 4x",
       [](ReplayControl& r) {
         r.pause();
         r.play_at(4);
       },
       "4x"},
      {"on at 2x, then at 1x",
       [](ReplayControl& r) {
         r.play_at(2);
         r.play_at(1);
       },
       ""},
      {"3 keeps the speed it had",
       [](ReplayControl& r) {
         r.play_at(2);
         // A speed that isn't offered changes nothing, so the 2x set just before stays.
         r.play_at(3);
       },
       "2x"},
      {"skipped, even when paused",
       [](ReplayControl& r) {
         r.pause();
         r.skip_to_end();
       },
       "skipping to the end"},
  };
  for (const Case& c : cases) {
    ReplayControl replay;
    c.act(replay);
    EXPECT_EQ(replay.state(), c.state) << c.what;
    // For the skip after a pause this expects false: skipping has to clear the pause.
    EXPECT_EQ(replay.paused(), c.state == "paused") << c.what;
  }
}

}  // namespace
}  // namespace host
