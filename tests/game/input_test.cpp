// Keyboard and mouse as DOS and the mouse driver hand them to the game.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "src/MAIN.h"
#include "src/MOUSE.h"
#include "tests/support/scripted_host.h"

namespace {

class Input : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }
  test::ScriptedHost host;
  // Bound before SetUp runs and kept across later power-ons, so it relies on pc::machine() staying
  // the same object.
  pc::Machine& m = pc::machine();
};

TEST_F(Input, InkeyGivesZeroAtOnceWhenNothingWaitsAndAKeyExactlyOnce) {
  EXPECT_EQ(inkey(), 0);
  EXPECT_TRUE(host.calls(test::Call::kKeyWait).empty());  // it never waited
  m.keyboard.push({'d', 0x20});
  EXPECT_EQ(inkey(), 'd');
  EXPECT_EQ(inkey(), 0);
}

TEST_F(Input, ExtendedKeysComeAsZeroThenTheScanCode) {
  struct Case {
    std::vector<pc::KeyStroke> strokes;
    std::vector<int8_t> codes;
  };
  // A stroke whose character is 0 takes two inkey calls, one for the 0 and one for the scan code;
  // {27, 1} has a character and takes one. 134 does not fit an int8_t and reads back as 134 - 256
  // = -122.
  const Case cases[] = {
      {{{0, 68}}, {0, 68}},                 // F10
      {{{0, 72}, {'x', 0}}, {0, 72, 'x'}},  // Up, then a character
      {{{27, 1}, {0, 80}, {0, 59}}, {27, 0, 80, 0, 59}},
      {{{0, 134}}, {0, static_cast<int8_t>(134)}},  // F12 reads back negative as a char
  };
  for (const Case& c : cases) {
    m.keyboard.clear();
    for (const pc::KeyStroke& s : c.strokes) m.keyboard.push(s);
    for (int8_t expected : c.codes) EXPECT_EQ(inkey(), expected);
    EXPECT_EQ(inkey(), 0);
  }
}

TEST_F(Input, TheKeyBufferHoldsFifteenStrokesAndDropsTheRest) {
  // Pushes 'a' to 't'; the first fifteen, 'a' to 'o', must stay. The loop below stops at the first
  // 0 from inkey, so the strokes need characters other than 0.
  for (int i = 0; i < 20; ++i) m.keyboard.push({static_cast<uint8_t>('a' + i), 0});
  std::vector<int8_t> got;
  while (int8_t code = inkey()) got.push_back(code);
  ASSERT_EQ(got.size(), static_cast<size_t>(pc::Keyboard::kCapacity));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], 'a' + static_cast<int>(i));
}

TEST_F(Input, ABreakIsActedOnAtTheKeyTest) {
  struct Case {
    const char* what;
    // Sets up the break without calling inkey: either a ^C stroke in the key buffer or an end
    // requested through the host.
    void (*cause)(pc::Machine&, test::ScriptedHost&);
    pc::EndReason reason;
  };
  const Case cases[] = {
      {"^C waiting",
       [](pc::Machine& mm, test::ScriptedHost&) {
         mm.keyboard.push({3, 0x2E});
       },
       pc::EndReason::kBreak},
      {"Ctrl+Break",
       [](pc::Machine&, test::ScriptedHost& h) { h.requested_end = pc::EndReason::kBreak; },
       pc::EndReason::kBreak},
      {"window closed",
       [](pc::Machine&, test::ScriptedHost& h) { h.requested_end = pc::EndReason::kWindowClosed; },
       pc::EndReason::kWindowClosed},
  };
  for (const Case& c : cases) {
    // The case before ended its run by an exception, so each one starts from a freshly powered
    // machine.
    test::power_on_13h(host);
    c.cause(m, host);
    try {
      inkey();
      // Reached only when inkey returns normally; a break has to leave it by throwing pc::RunEnd.
      ADD_FAILURE() << c.what << ": inkey returned";
    } catch (const pc::RunEnd& end) {
      EXPECT_EQ(end.reason, c.reason) << c.what;
    }
    // Outside the try on purpose: a break reported a second time would throw out of the test and
    // fail it.
    EXPECT_EQ(inkey(), 0) << c.what << ": the break is used up";
  }
}

TEST_F(Input, MotionCountsAreReportedOnceAndThenStartFromZero) {
  // Starting at 1 proves that mousem stores the zeros itself when nothing has moved.
  int16_t x = 1, y = 1;
  mousem(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Reports between two reads add up: 7 + 2 = 9 and -3 - 1 = -4. The read that returns them also
  // clears them.
  m.mouse.add_motion(7, -3);
  m.mouse.add_motion(2, -1);
  mousem(&x, &y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, -4);
  mousem(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Input, ButtonsAreAsTheyAreAtTheMomentOfTheCall) {
  EXPECT_EQ(bstatus(), 0);
  // The mouse driver's button mask has left in bit 0 and middle in bit 2, so both together are 1 +
  // 4 = 5.
  m.mouse.set_buttons(pc::kLeftButton | pc::kMiddleButton);
  EXPECT_EQ(bstatus(), 5);
  m.mouse.set_buttons(pc::kLeftButton);
  m.mouse.set_buttons(0);  // pressed and released between two reads: never seen
  EXPECT_EQ(bstatus(), 0);
  EXPECT_FALSE(host.calls(test::Call::kMouseQuery).empty());
}

TEST_F(Input, MousexyReportsThePointerWithinTheDriversScreen) {
  // The driver's screen is 640 x 200 in this mode, so the pointer starts at its centre, (320,
  // 100), not at 160 across.
  uint16_t x = 0, y = 0;
  mousexy(&x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 100);
  // Far more than the screen in both directions: the position stops at the edges, x at 0 and y at
  // 199, instead of wrapping.
  m.mouse.add_motion(-1000, 1000);
  mousexy(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 199);
}

TEST(MouseSensitivity, ScalesCountsAndKeepsTheFractions) {
  struct Case {
    int percent;
    std::vector<int32_t> raw;  // one device report between reads
    int16_t expected;          // the count a read gives after all of them
  };
  // The fraction is carried from report to report and the read cuts towards zero: three times -0.5
  // is -1.5 and gives -1, two times 2.5 gives 5, and four times 0.33 is 1.32 and gives 1.
  const Case cases[] = {
      {100, {5, 5}, 10},      {50, {1, 1, 1, 1}, 2},  // half counts add up instead of vanishing
      {50, {-1, -1, -1}, -1},                         // and the same to the left
      {250, {1, 1}, 5},       {33, {1, 1, 1}, 0},     // 0.99: not yet a whole mickey
      {33, {1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    // A new driver per case, so no fraction left by one percentage leaks into the next.
    pc::MouseDriver driver;
    driver.set_sensitivity_percent(c.percent);
    for (int32_t r : c.raw) driver.add_motion(r, 0);
    int16_t dx = 0, dy = 0;
    driver.read_motion(&dx, &dy);
    EXPECT_EQ(dx, c.expected) << c.percent << "%";
  }
}

TEST(MouseSensitivity, CountersSaturateAtSixteenBits) {
  pc::MouseDriver driver;
  // The first report is already beyond int16_t and the second goes one further. The read must give
  // the limits; plain wrapping would turn 40001 into -25535.
  driver.add_motion(40000, -40000);
  driver.add_motion(1, -1);
  int16_t dx = 0, dy = 0;
  driver.read_motion(&dx, &dy);
  EXPECT_EQ(dx, 32767);
  EXPECT_EQ(dy, -32768);
}

}  // namespace
