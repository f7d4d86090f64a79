// The desktop's mouse buttons as the driver's, captured at once as SDL's relative mode is.
#include "hosts/window/mouse_capture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/mouse_driver.h"

namespace host {
namespace {

// Both tests give focus at time 0, so a click at this time comes five seconds later.
constexpr uint32_t kLongAfterFocusMs = 5000;

// Gaining focus captures the mouse first, so the press that follows counts as a button instead of
// being used up as the capturing click. X1 and X2 must leave the mask at 0.
TEST(WindowMouseCapture, SdlButtonsAreTheDriversBits) {
  const struct {
    uint8_t sdl_button;
    uint16_t bit;
  } cases[] = {{SDL_BUTTON_LEFT, pc::kLeftButton},
               {SDL_BUTTON_MIDDLE, pc::kMiddleButton},
               {SDL_BUTTON_RIGHT, pc::kRightButton},
               {SDL_BUTTON_X1, 0},  // the driver knows three buttons
               {SDL_BUTTON_X2, 0}};
  for (const auto& c : cases) {
    MouseCapture mouse;
    mouse.focus_gained(0);
    mouse.button_down(c.sdl_button, kLongAfterFocusMs);
    EXPECT_EQ(mouse.buttons(), c.bit) << "SDL button " << int{c.sdl_button};
    mouse.button_up(c.sdl_button);
    EXPECT_EQ(mouse.buttons(), 0) << "SDL button " << int{c.sdl_button};
  }
}

TEST(WindowMouseCapture, ACaptureAskedForIsMadeAtOnce) {
  MouseCapture mouse;
  EXPECT_EQ(mouse.focus_gained(0), MouseCapture::Change::kCapture);
  EXPECT_TRUE(mouse.captured());
  EXPECT_EQ(mouse.release_requested(), MouseCapture::Change::kRelease);
  EXPECT_FALSE(mouse.captured());
  // After a release the next click takes the capture back and is swallowed, so the mask stays 0
  // although the button is down.
  EXPECT_EQ(mouse.button_down(SDL_BUTTON_LEFT, kLongAfterFocusMs), MouseCapture::Change::kCapture);
  EXPECT_TRUE(mouse.captured()) << "relative mode takes hold as it is set";
  EXPECT_EQ(mouse.buttons(), 0) << "the capturing click is not the game's";
  mouse.button_up(SDL_BUTTON_LEFT);
  // The click captured again, so losing focus has a capture to give up.
  EXPECT_EQ(mouse.focus_lost(), MouseCapture::Change::kRelease);
}

}  // namespace
}  // namespace host
