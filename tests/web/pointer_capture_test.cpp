// The page's mouse buttons as the driver's, and the pointer lock as the browser
// answers it.
#include "hosts/web/pointer_capture.h"

#include <gtest/gtest.h>

#include "platform/mouse_driver.h"

namespace host {
namespace {

// Plays the page's button events and the browser's lock answers into a PointerCapture, where a
// press asks for the lock while it is not held and counts as the game's button once it is. Each
// case here first gains the lock with a left click and releases it, so the button under test
// starts from none held. Numbers 3, 4 and -1 must leave the bits at 0.
TEST(WebPointerCapture, MouseEventButtonsAreTheDriversBits) {
  const struct {
    int dom_button;
    uint16_t bit;
  } cases[] = {{0, pc::kLeftButton},
               {1, pc::kMiddleButton},
               {2, pc::kRightButton},
               {3, 0},  // back: the driver knows three buttons
               {4, 0},
               {-1, 0}};
  for (const auto& c : cases) {
    PointerCapture capture;
    capture.button_down(0);
    capture.lock_changed(true);
    capture.button_up(0);
    capture.button_down(c.dom_button);
    EXPECT_EQ(capture.buttons(), c.bit) << "MouseEvent.button " << c.dom_button;
    capture.button_up(c.dom_button);
    EXPECT_EQ(capture.buttons(), 0) << "MouseEvent.button " << c.dom_button;
  }
}

TEST(WebPointerCapture, AClickAsksForTheLockUntilTheBrowserGrantsIt) {
  PointerCapture capture;
  EXPECT_TRUE(capture.button_down(0)) << "released: the click asks";
  EXPECT_FALSE(capture.captured()) << "not before the browser says so";
  capture.lock_refused();
  EXPECT_TRUE(capture.refused());
  capture.button_up(0);
  EXPECT_TRUE(capture.button_down(2)) << "after a refusal a click asks again";
  EXPECT_FALSE(capture.refused());
  capture.lock_changed(true);
  EXPECT_TRUE(capture.captured());
  EXPECT_EQ(capture.buttons(), 0) << "the asking click is not the game's";
  capture.button_up(2);
  EXPECT_FALSE(capture.button_down(0)) << "locked: a click is the game's";
  EXPECT_EQ(capture.buttons(), pc::kLeftButton);
  // The left button is still down and no release has come, so losing the lock must itself clear
  // it, or the game would see it held on.
  capture.lock_changed(false);
  EXPECT_EQ(capture.buttons(), 0) << "Esc took the lock away";
}

}  // namespace
}  // namespace host
