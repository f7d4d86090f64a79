// A touch screen as the game's mouse: a drag steers at a scale set by the picture's
// width, a tap holds the left button long enough for the game to see it.
#include "hosts/core/input/touch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/mouse_driver.h"

namespace host {
namespace {

// Times are in microseconds, so 900 * kMs is nine tenths of a second.
constexpr uint64_t kMs = 1000;
constexpr uint16_t kLeft = pc::kLeftButton;

enum class Did { kBegan, kMoved, kEnded, kCancelled };

// One finger event as a row of a table can hold it. What a step leaves out stays 0: a cancelled
// touch has only its id.
struct Step {
  Did did;
  int32_t id;
  double x_px = 0.0;
  double y_px = 0.0;
  uint64_t time_us = 0;
};

Step began(int32_t id, double x, double y, uint64_t t_us = 0) {
  return {Did::kBegan, id, x, y, t_us};
}
// A move has no time because TouchSteering::moved takes none; the 0 here is not read.
Step moved(int32_t id, double x, double y) { return {Did::kMoved, id, x, y, 0}; }
Step ended(int32_t id, double x, double y, uint64_t t_us) { return {Did::kEnded, id, x, y, t_us}; }
Step cancelled(int32_t id) { return {Did::kCancelled, id}; }

// Replays one step as the matching call on `touch`. Only a beginning and an end pass their time
// on, which is what tells a short tap from a long touch.
void take(TouchSteering& touch, const Step& step) {
  TouchPoint point{step.id, step.x_px, step.y_px};
  switch (step.did) {
    case Did::kBegan:
      touch.began(point, step.time_us);
      break;
    case Did::kMoved:
      touch.moved(point);
      break;
    case Did::kEnded:
      touch.ended(point, step.time_us);
      break;
    case Did::kCancelled:
      touch.cancelled(step.id);
      break;
  }
}

// The size is the element's, bars included, not the picture's. 1200x600 and 800x1000 both hold a
// picture 800 wide, which gives 3200 / 800 = 4 counts a pixel.
TouchSteering on_element(double width_px, double height_px) {
  TouchSteering touch;
  touch.set_element_size(width_px, height_px);
  return touch;
}

// The full width is worth 3200 counts, and the same scale serves both axes. At 800 wide, 200
// pixels down give 200 * 4 = 800; at 400 wide a pixel is worth 8, so 200 across and 50 down give
// 1600 and 400.
TEST(TouchSteering, HalfThePicturesWidthCrossesTheShipsRange) {
  struct Case {
    const char* what;
    double width_px, height_px;
    std::vector<Step> steps;
    TouchMotion motion;
  };
  const Case cases[] = {
      {"half the width across: 1600 counts",
       800,
       600,
       {began(1, 100, 300), moved(1, 300, 300), moved(1, 500, 300)},
       {1600, 0}},
      {"a quarter of the width down: the 800 counts of the range down",
       800,
       600,
       {began(1, 400, 100), moved(1, 400, 300)},
       {0, 800}},
      {"back up and to the left", 800, 600, {began(1, 500, 400), moved(1, 300, 300)}, {-800, -400}},
      {"the same sweep of a smaller picture",
       400,
       300,
       {began(1, 0, 0), moved(1, 200, 50)},
       {1600, 400}},
      {"bars beside the picture do not count: the picture is 800 wide",
       1200,
       600,
       {began(1, 0, 0), moved(1, 400, 0)},
       {1600, 0}},
      {"bars above and below neither", 800, 1000, {began(1, 0, 0), moved(1, 400, 0)}, {1600, 0}},
      {"the finger's end is the last of its motion",
       800,
       600,
       {began(1, 0, 0), moved(1, 100, 0), ended(1, 400, 0, 900 * kMs)},
       {1600, 0}},
      {"no element size yet: nothing", 0, 0, {began(1, 0, 0), moved(1, 400, 0)}, {0, 0}},
  };
  for (const Case& c : cases) {
    TouchSteering touch = on_element(c.width_px, c.height_px);
    // The steps all run before the motion is read, so the moves must add up: 200 and 200 pixels at
    // 4 counts make 1600.
    for (const Step& step : c.steps) take(touch, step);
    TouchMotion motion = touch.take_motion();
    EXPECT_EQ(motion.dx, c.motion.dx) << c.what;
    EXPECT_EQ(motion.dy, c.motion.dy) << c.what;
    // Taking the motion must also empty it, or a second read would steer the same way again.
    TouchMotion again = touch.take_motion();
    EXPECT_EQ(again.dx, 0) << c.what << ": taken once";
    EXPECT_EQ(again.dy, 0) << c.what << ": taken once";
  }
}

TEST(TouchSteering, MotionWithinTheSlopWaitsAndFractionsAddUp) {
  TouchSteering touch = on_element(800, 600);  // 4 counts a pixel
  take(touch, began(1, 100, 100));
  // About 6.4 pixels from the start, which is held back rather than dropped: the next move gives
  // 20 * 4 = 80, not just the part beyond the slop.
  take(touch, moved(1, 105, 104));
  EXPECT_EQ(touch.take_motion().dx, 0) << "still within the slop: perhaps a tap";
  take(touch, moved(1, 120, 100));
  EXPECT_EQ(touch.take_motion().dx, 80) << "beyond it: the whole way from the start";

  TouchSteering fine = on_element(6400, 4800);  // half a count a pixel
  take(fine, began(1, 0, 0));
  take(fine, moved(1, 20, 0));
  // Throws away the counts of the first 20 pixels, which were needed to get past the slop, so that
  // the loop measures single pixels alone.
  fine.take_motion();
  int32_t dx = 0;
  for (int x = 21; x <= 30; ++x) {
    // Reading after every pixel means the half count left over has to outlive take_motion. Cut off
    // at each read the sum would be 0, rounded up it would be 10.
    take(fine, moved(1, x, 0));
    dx += fine.take_motion().dx;
  }
  EXPECT_EQ(dx, 5) << "ten half counts";
}

TEST(TouchSteering, OnlyTheFirstFingerSteersUntilItLifts) {
  TouchSteering touch = on_element(800, 600);
  take(touch, began(1, 100, 100));
  take(touch, began(2, 600, 100));
  take(touch, moved(2, 700, 100));
  EXPECT_EQ(touch.take_motion().dx, 0) << "the second finger";
  take(touch, moved(1, 200, 100));
  EXPECT_EQ(touch.take_motion().dx, 400) << "the first finger";
  take(touch, ended(1, 200, 100, kMs * 900));
  // The second finger's place was followed while it did not steer: from 700 to 650 is -50 pixels,
  // or -200 counts. Measured from where it came down, at 600, it would be +200.
  take(touch, moved(2, 650, 100));
  EXPECT_EQ(touch.take_motion().dx, -200) << "the second steers on from where it was";
  take(touch, cancelled(2));
  take(touch, began(3, 0, 0));
  take(touch, moved(3, 100, 0));
  EXPECT_EQ(touch.take_motion().dx, 400) << "a new finger after all lifted";
}

// The left button at each of `at_us`, after `steps`.
std::vector<uint16_t> buttons_after(const std::vector<Step>& steps,
                                    const std::vector<uint64_t>& at_us) {
  // The steps are all taken before the first read, so a read may ask about a time before the lift.
  // Reads change what later ones see, so `at_us` must run forward.
  TouchSteering touch = on_element(800, 600);
  for (const Step& step : steps) take(touch, step);
  std::vector<uint16_t> buttons;
  for (uint64_t t_us : at_us) buttons.push_back(touch.buttons_at(t_us));
  return buttons;
}

TEST(TouchSteering, ATapHoldsTheLeftButtonForTheGamesReadThenLetsItGo) {
  constexpr uint64_t kUp = 100 * kMs;  // when the tapping finger lifts
  // Taken from the class, so the expected times follow if the hold is changed.
  constexpr uint64_t kHeld = TouchSteering::kTapHoldUs;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // Read times and the buttons expected at them, paired by position. The press includes its
    // first microsecond and excludes its end: down at kUp + kHeld - 1, up at kUp + kHeld.
    std::vector<uint64_t> at_us;
    std::vector<uint16_t> buttons;
  };
  const Case cases[] = {
      {"a tap: down from the lift for kTapHoldUs",
       {began(1, 100, 100, 0), ended(1, 100, 100, kUp)},
       {kUp - 1, kUp, kUp + kHeld - 1, kUp + kHeld},
       {0, kLeft, kLeft, 0}},
      {"a tap read only after its press was over still reads as pressed once",
       {began(1, 100, 100, 0), ended(1, 100, 100, kUp)},
       {kUp + kHeld + 1, kUp + kHeld + 2},
       {kLeft, 0}},
      {"a tap may wobble within the slop",
       {began(1, 100, 100, 0), moved(1, 106, 106), ended(1, 104, 100, kUp)},
       {kUp},
       {kLeft}},
      {"a touch held too long is no tap",
       {began(1, 100, 100, 0), ended(1, 100, 100, TouchSteering::kTapMaxUs + 1)},
       {TouchSteering::kTapMaxUs + 1},
       {0}},
      {"a drag is no tap, even one that comes back",
       {began(1, 100, 100, 0), moved(1, 130, 100), moved(1, 100, 100), ended(1, 100, 100, kUp)},
       {kUp},
       {0}},
      {"a touch the system took is no tap",
       {began(1, 100, 100, 0), cancelled(1)},
       {0, kUp},
       {0, 0}},
      {"two quick taps are two presses with the button up between",
       {began(1, 100, 100, 0), ended(1, 100, 100, kUp), began(2, 100, 100, kUp + 5 * kMs),
        ended(2, 100, 100, kUp + 20 * kMs)},
       {kUp, kUp + kHeld, kUp + kHeld + TouchSteering::kTapGapUs - 1,
        kUp + kHeld + TouchSteering::kTapGapUs, kUp + 2 * kHeld + TouchSteering::kTapGapUs},
       {kLeft, 0, 0, kLeft, 0}},
      {"a second finger's tap fires while the first steers",
       {began(1, 100, 100, 0), moved(1, 300, 100), began(2, 600, 400, 50 * kMs),
        ended(2, 600, 400, kUp)},
       {kUp},
       {kLeft}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buttons_after(c.steps, c.at_us), c.buttons) << c.what;
  }
}

TEST(TouchSteering, TapsFasterThanTheGameCanSeeFallAway) {
  std::vector<Step> steps;
  // Two taps more than can wait, all lifted at the same moment and before any read, so none has
  // been played out to make room.
  for (int32_t id = 0; id < TouchSteering::kMaxWaitingTaps + 2; ++id) {
    steps.push_back(began(id, 100, 100, 0));
    steps.push_back(ended(id, 100, 100, kMs));
  }
  TouchSteering touch = on_element(800, 600);
  for (const Step& step : steps) take(touch, step);
  int presses = 0;
  uint16_t before = 0;
  // Two seconds in steps of a millisecond, long enough for the waiting presses to play out one
  // after another.
  for (uint64_t t_us = 0; t_us < kMs * 2000; t_us += kMs) {
    uint16_t now = touch.buttons_at(t_us);
    // Counts the changes from up to down, which works only because a gap parts one press from the
    // next.
    if (now != 0 && before == 0) ++presses;
    before = now;
  }
  EXPECT_EQ(presses, TouchSteering::kMaxWaitingTaps);
}

TEST(TouchSteering, ClearForgetsFingersAndWaitingTaps) {
  TouchSteering touch = on_element(800, 600);
  take(touch, began(1, 100, 100, 0));
  take(touch, ended(1, 100, 100, kMs));
  // Leaves a finger down as well as a tap waiting, so the clear has both to forget.
  take(touch, began(2, 100, 100, 0));
  touch.clear();
  // Read at the very moment of the lift, when the forgotten tap's press would have begun.
  EXPECT_EQ(touch.buttons_at(kMs), 0);
  take(touch, moved(2, 300, 100));
  EXPECT_EQ(touch.take_motion().dx, 0) << "a finger from before the clear";
  take(touch, began(3, 0, 0));
  take(touch, moved(3, 100, 0));
  EXPECT_EQ(touch.take_motion().dx, 400) << "the element's size outlasts the clear";
}

}  // namespace
}  // namespace host
