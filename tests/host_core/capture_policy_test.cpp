// When the player's mouse is the PC's, and which clicks the game never sees: the rules
// the window (capture at once) and the page (capture asked of the browser) share.
#include "hosts/core/input/capture_policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/mouse_driver.h"

namespace host {
namespace {

using Change = CapturePolicy::Change;
using Grant = CapturePolicy::Grant;

// Buttons held together are written in the tables as kRight | kLeft, the same form in which the
// policy reports them.
constexpr uint16_t kLeft = pc::kLeftButton;
constexpr uint16_t kRight = pc::kRightButton;

// What can happen to the policy, one enumerator for each call that take() makes. A new one needs
// its case in that switch too: there is no default, so a step without a case would call nothing
// and still report kNone.
enum class Did {
  kFocusGained,
  kFocusLost,
  kReleaseChord,
  kDown,
  kUp,
  kGranted,
  kTakenAway,
  kRefused
};

// One event of a scripted run. A press uses both the button and the time, a release only the
// button and a gained focus only the time; the other events ignore both, which is why both default
// to zero.
struct Step {
  Did did;
  uint16_t button = 0;
  uint32_t time_ms = 0;
};

Step focus_gained(uint32_t time_ms) { return {Did::kFocusGained, 0, time_ms}; }
// The default press time of 10'000 ms lies far outside the 100 ms after focus_gained(0) in which a
// press is still the focusing click, so cases that leave it out get an ordinary press.
Step down(uint16_t button, uint32_t time_ms = 10'000) { return {Did::kDown, button, time_ms}; }
Step up(uint16_t button) { return {Did::kUp, button, 0}; }
constexpr Step kFocusLost{Did::kFocusLost};
constexpr Step kReleaseChord{Did::kReleaseChord};
constexpr Step kGranted{Did::kGranted};
constexpr Step kTakenAway{Did::kTakenAway};
constexpr Step kRefused{Did::kRefused};

// The state after a step, as a host sees it.
struct Seen {
  // What the call returned, or kNone for the calls that return nothing; the two fields below are
  // read from the policy afterwards.
  Change change;
  bool captured;
  uint16_t buttons;
  bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print the state in words, such as "{capture captured 0}". The names are
// looked up by the enumerator's value, so they must stay in the order in which Change declares its
// own.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  static const char* const kChanges[] = {"none", "capture", "release"};
  return out << "{" << kChanges[static_cast<int>(seen.change)]
             << (seen.captured ? " captured " : " released ") << seen.buttons << "}";
}

// Feeds one step to the policy and reads back the whole visible state. For a release, a grant, a
// lock taken away and a refusal the policy call gives no answer, so change keeps its kNone and
// such a step shows only in captured and buttons.
Seen take(CapturePolicy& policy, const Step& step) {
  Change change = Change::kNone;
  switch (step.did) {
    case Did::kFocusGained:
      change = policy.focus_gained(step.time_ms);
      break;
    case Did::kFocusLost:
      change = policy.focus_lost();
      break;
    case Did::kReleaseChord:
      change = policy.release_requested();
      break;
    case Did::kDown:
      change = policy.button_down(step.button, step.time_ms);
      break;
    case Did::kUp:
      policy.button_up(step.button);
      break;
    case Did::kGranted:
      policy.system_capture_changed(true);
      break;
    case Did::kTakenAway:
      policy.system_capture_changed(false);
      break;
    case Did::kRefused:
      policy.capture_refused();
      break;
  }
  return Seen{change, policy.captured(), policy.buttons()};
}

// A scripted run with the state expected after its steps; the two lists must be equally long.
struct Case {
  const char* what;
  std::vector<Step> steps;
  std::vector<Seen> seen;  // after each step
};

// Runs the cases of one grant rule. A new policy for each case keeps focus, held buttons and
// pending requests from leaking into the next, while the steps within a case build on one another.
// After a wrong step the case goes on, so later failures in it may only follow from the first.
void expect_cases(Grant grant, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The loop below indexes seen by the step number, so lists of unequal length have to stop
    // here. The assertion returns from this helper, and the cases after it are not run.
    ASSERT_EQ(c.steps.size(), c.seen.size()) << c.what;
    CapturePolicy policy(grant);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(take(policy, c.steps[i]), c.seen[i]) << c.what << ", step " << i;
    }
  }
}

constexpr Change kNone = Change::kNone;
constexpr Change kCapture = Change::kCapture;
constexpr Change kRelease = Change::kRelease;

// Focus at 1000 makes a press at 1100 part of the focusing click and one at 1101 the game's. In
// the wrapped case 0x20 minus 0xFFFF'FFF0 is 0x30 in 32 bits, 48 ms, so the press is swallowed.
// One swallowed click uses the window up: the second press at 1080 counts. Gaining focus again
// renews it: 5010 is 4010 ms after the first focus but 10 ms after the second.
TEST(CapturePolicy, TheWindowCapturesWithTheFocusAndSwallowsTheClickThatFocusedIt) {
  expect_cases(
      Grant::kImmediate,
      {
          {"focus captures at once; a later press is the game's",
           {focus_gained(1000), down(kLeft, 1500), up(kLeft)},
           {{kCapture, true, 0}, {kNone, true, kLeft}, {kNone, true, 0}}},
          {"the focusing click is swallowed until it goes up",
           {focus_gained(1000), down(kLeft, 1050), up(kLeft), down(kLeft, 1080)},
           {{kCapture, true, 0}, {kNone, true, 0}, {kNone, true, 0}, {kNone, true, kLeft}}},
          {"a press kFocusClickMs after focus is still the focusing click",
           {focus_gained(1000), down(kLeft, 1100)},
           {{kCapture, true, 0}, {kNone, true, 0}}},
          {"one millisecond later it is the game's",
           {focus_gained(1000), down(kLeft, 1101)},
           {{kCapture, true, 0}, {kNone, true, kLeft}}},
          {"the focus time wraps with the host's clock",
           {focus_gained(0xFFFF'FFF0), down(kLeft, 0x20)},
           {{kCapture, true, 0}, {kNone, true, 0}}},
          {"focus gained again while captured changes nothing but the focus click",
           {focus_gained(1000), focus_gained(5000), down(kLeft, 5010)},
           {{kCapture, true, 0}, {kNone, true, 0}, {kNone, true, 0}}},
      });
}

// A release forgets the held buttons, so the right button going up after the recapture finds
// nothing to clear and buttons stays 0. The press that captures is remembered by its own button:
// the right one pressed meanwhile counts at once, and the left counts from its second press. Focus
// is not needed for this, as the case that begins with the chord shows.
TEST(CapturePolicy, TheWindowReleasesOnTheChordAndOnLosingTheFocus) {
  expect_cases(
      Grant::kImmediate,
      {
          {"the chord releases, and a held button is no longer down",
           {focus_gained(0), down(kLeft), kReleaseChord},
           {{kCapture, true, 0}, {kNone, true, kLeft}, {kRelease, false, 0}}},
          {"a click captures again and is swallowed; the next one fires",
           {focus_gained(0), kReleaseChord, down(kLeft), up(kLeft), down(kLeft)},
           {{kCapture, true, 0},
            {kRelease, false, 0},
            {kCapture, true, 0},
            {kNone, true, 0},
            {kNone, true, kLeft}}},
          {"a button held through a release counts again only when pressed afresh",
           {focus_gained(0), down(kRight), kReleaseChord, down(kLeft), up(kRight)},
           {{kCapture, true, 0},
            {kNone, true, kRight},
            {kRelease, false, 0},
            {kCapture, true, 0},
            {kNone, true, 0}}},
          {"losing the focus releases; losing it again does nothing",
           {focus_gained(0), kFocusLost, kFocusLost},
           {{kCapture, true, 0}, {kRelease, false, 0}, {kNone, false, 0}}},
          {"the chord while released does nothing", {kReleaseChord}, {{kNone, false, 0}}},
          {"the capturing click is swallowed while another button counts",
           {kReleaseChord, down(kLeft), down(kRight), up(kLeft), down(kLeft)},
           {{kNone, false, 0},
            {kCapture, true, 0},
            {kNone, true, kRight},
            {kNone, true, kRight},
            {kNone, true, kRight | kLeft}}},
          {"a button the driver lacks changes nothing",
           {focus_gained(0), down(0), down(kLeft), up(0)},
           {{kCapture, true, 0}, {kNone, true, 0}, {kNone, true, kLeft}, {kNone, true, kLeft}}},
      });
}

// With kAsked, kCapture is only a request: captured stays false until the grant arrives, whether
// that is before or after the asking click goes up. Losing the lock clears the buttons just as a
// release does, and the next press asks again instead of counting. After the chord the policy is
// already released, so the browser's later report of the lost lock leaves the state as it is.
TEST(CapturePolicy, ThePageAsksForTheLockAndCountsOnlyOnceGranted) {
  expect_cases(
      Grant::kAsked,
      {
          {"a click asks; the lock comes while it is held; it never fires",
           {down(kLeft), kGranted, up(kLeft), down(kLeft)},
           {{kCapture, false, 0}, {kNone, true, 0}, {kNone, true, 0}, {kNone, true, kLeft}}},
          {"the lock may come after the click went up",
           {down(kLeft), up(kLeft), kGranted, down(kLeft)},
           {{kCapture, false, 0}, {kNone, false, 0}, {kNone, true, 0}, {kNone, true, kLeft}}},
          {"every press while unanswered asks again",
           {down(kLeft), up(kLeft), down(kLeft)},
           {{kCapture, false, 0}, {kNone, false, 0}, {kCapture, false, 0}}},
          {"the browser taking the lock away lets every button go",
           {down(kLeft), kGranted, down(kRight), kTakenAway, up(kRight), down(kRight)},
           {{kCapture, false, 0},
            {kNone, true, 0},
            {kNone, true, kRight},
            {kNone, false, 0},
            {kNone, false, 0},
            {kCapture, false, 0}}},
          {"a refusal leaves the mouse released, and a click asks again",
           {down(kLeft), kRefused, up(kLeft), down(kLeft), kGranted, up(kLeft)},
           {{kCapture, false, 0},
            {kNone, false, 0},
            {kNone, false, 0},
            {kCapture, false, 0},
            {kNone, true, 0},
            {kNone, true, 0}}},
          {"the release chord gives the lock back",
           {down(kLeft), kGranted, kReleaseChord, kTakenAway},
           {{kCapture, false, 0}, {kNone, true, 0}, {kRelease, false, 0}, {kNone, false, 0}}},
          {"the release chord withdraws an unanswered request",
           {down(kLeft), kReleaseChord},
           {{kCapture, false, 0}, {kRelease, false, 0}}},
      });
}

// Follows one policy through request, refusal, second request and grant. The left button is not
// let go between the two presses, so a refusal must be enough by itself to make the next press ask
// again.
TEST(CapturePolicy, ThePageKnowsWhetherItIsAskingOrWasRefused) {
  CapturePolicy policy(Grant::kAsked);
  EXPECT_FALSE(policy.asking());
  policy.button_down(kLeft, 0);
  EXPECT_TRUE(policy.asking());
  policy.capture_refused();
  EXPECT_FALSE(policy.asking());
  EXPECT_TRUE(policy.refused());
  policy.button_down(kLeft, 0);
  EXPECT_TRUE(policy.asking());
  EXPECT_FALSE(policy.refused()) << "a fresh request is not yet refused";
  policy.system_capture_changed(true);
  EXPECT_FALSE(policy.asking());
  EXPECT_TRUE(policy.captured());
}

}  // namespace
}  // namespace host
