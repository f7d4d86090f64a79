// The buttons as the game reads them once a frame: no press is lost between two reads.
#include "hosts/core/input/button_latch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mouse_driver.h"

namespace host {
namespace {

// Replays scripted sequences of button states and game readings against a ButtonLatch and compares
// what each reading returned with a table. Steps run strictly in order on one thread with no
// clock, so "between two reads" means only the position in the list. A state set before a reading
// may come out of a later one, which is why many cases end with extra readings.
constexpr uint16_t kLeft = pc::kLeftButton;
constexpr uint16_t kRight = pc::kRightButton;

// A sequence of what the host saw: a number is the buttons held from then on, kRead a
// reading the game takes.
constexpr int kRead = -1;

// Each call starts a fresh latch, so no case inherits a pending press from another. The steps
// {kLeft, 0, kRead, kRead} make two sets, then two reads, and return {kLeft, 0}.
std::vector<uint16_t> readings(const std::vector<int>& steps) {
  ButtonLatch latch;
  std::vector<uint16_t> read;
  for (int step : steps) {
    // Tested while the step is still an int: cast to uint16_t, -1 would become 65535, every button
    // held.
    if (step == kRead) {
      read.push_back(latch.read());
    } else {
      latch.set(static_cast<uint16_t>(step));
    }
  }
  return read;
}

TEST(ButtonLatch, APressAndReleaseBetweenTwoReadsReadsAsPressedOnce) {
  struct Case {
    const char* what;
    std::vector<int> steps;
    // Needs one entry for each kRead in steps, since the vectors are compared by length as well as
    // by value.
    std::vector<uint16_t> read;
  };
  // The flood rows fix what may be dropped: seven changes ending held read as kLeft, 0, kLeft,
  // then kLeft again, so the later releases never show but the final state does.
  const Case cases[] = {
      {"nothing happens", {kRead, kRead}, {0, 0}},
      {"a held press reads as held", {kLeft, kRead, kRead, 0, kRead}, {kLeft, kLeft, 0}},
      {"a tap between two reads: pressed once, then released",
       {kRead, kLeft, 0, kRead, kRead},
       {0, kLeft, 0}},
      {"a tap before the first read", {kLeft, 0, kRead, kRead}, {kLeft, 0}},
      {"held, let go and pressed again between two reads: released once, then held",
       {kLeft, kRead, 0, kLeft, kRead, kRead},
       {kLeft, 0, kLeft}},
      {"two taps between two reads are two presses, read one change at a time",
       {kLeft, 0, kLeft, 0, kRead, kRead, kRead, kRead, kRead},
       {kLeft, 0, kLeft, 0, 0}},
      {"a tap, then a press held, between two reads",
       {kLeft, 0, kLeft, kRead, kRead, kRead, kRead},
       {kLeft, 0, kLeft, kLeft}},
      {"five taps between two reads: two of them, then the buttons as they are",
       {kLeft, 0, kLeft, 0, kLeft, 0, kLeft, 0, kLeft, 0, kRead, kRead, kRead, kRead, kRead},
       {kLeft, 0, kLeft, 0, 0}},
      {"a flood ending held still ends held",
       {kLeft, 0, kLeft, 0, kLeft, 0, kLeft, kRead, kRead, kRead, kRead, kRead},
       {kLeft, 0, kLeft, kLeft, kLeft}},
      {"a tap, then another in the next frame: two presses",
       {kLeft, 0, kRead, kLeft, 0, kRead, kRead},
       {kLeft, 0, kLeft}},
      {"a tap read as pressed, then a press held: it reads up once between them",
       {kLeft, 0, kRead, kLeft, kRead, kRead},
       {kLeft, 0, kLeft}},
      {"each button on its own: a right tap while the left is held",
       {kLeft, kRead, kLeft | kRight, kLeft, kRead, kRead},
       {kLeft, kLeft | kRight, kLeft}},
      {"a set that changes nothing is no event",
       {kLeft, kRead, kLeft, kLeft, kRead},
       {kLeft, kLeft}},
  };
  for (const Case& c : cases) EXPECT_EQ(readings(c.steps), c.read) << c.what;
}

}  // namespace
}  // namespace host
