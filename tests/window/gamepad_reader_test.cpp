// The window's gamepad, on SDL's virtual joysticks: plugged in, read, pulled out, and
// the next pad taking over from the one pulled out.
#include "hosts/window/gamepad_reader.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

constexpr Sint16 kFullRight = 32767;
constexpr Sint16 kHalfUp = -16384;

class GamepadReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    // No window has the focus here; SDL would hold a pad's input back otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    reader_.reset();
    SDL_Quit();
  }

  // A pad of the standard layout (every axis and button SDL's controllers have), and
  // the test's own hold on it, to move its parts with.
  static SDL_Joystick* plug_in() {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
  }

  static bool pull_out(SDL_Joystick* pad) {
    SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        bool detached = SDL_JoystickDetachVirtual(i) == 0;
        SDL_JoystickClose(pad);
        return detached;
      }
    }
    return false;
  }

  // Hands every queued event to the reader; whether the pad played with changed.
  bool deliver() {
    bool changed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) changed = reader_->handle_event(event) || changed;
    return changed;
  }

  // Sets the virtual pad's parts, as a hand on the pad would, and lets SDL see them.
  static void hold(SDL_Joystick* joystick, Sint16 left_x, Sint16 left_y,
                   std::initializer_list<SDL_GameControllerButton> buttons) {
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, left_x);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, left_y);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      SDL_JoystickSetVirtualButton(joystick, b, 0);
    for (SDL_GameControllerButton b : buttons) SDL_JoystickSetVirtualButton(joystick, b, 1);
    SDL_GameControllerUpdate();
  }

  std::unique_ptr<GamepadReader> reader_ = std::make_unique<GamepadReader>();
};

TEST_F(GamepadReaderTest, APadPluggedInIsReadAndOnePulledOutIsAtRest) {
  EXPECT_FALSE(reader_->connected());
  SDL_Joystick* pad = plug_in();
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  EXPECT_TRUE(deliver());
  ASSERT_TRUE(reader_->connected());

  struct Case {
    const char* name;
    Sint16 left_x;
    Sint16 left_y;
    std::initializer_list<SDL_GameControllerButton> buttons;
    PadState expected;
  };
  const Case cases[] = {
      {"at rest", 0, 0, {}, PadState{}},
      {"full right", kFullRight, 0, {}, PadState{1.0f, 0.0f, false, false, false}},
      {"half up, A held",
       0,
       kHalfUp,
       {SDL_CONTROLLER_BUTTON_A},
       PadState{0.0f, kHalfUp / 32767.0f, true, false, false}},
      {"X", 0, 0, {SDL_CONTROLLER_BUTTON_X}, PadState{0.0f, 0.0f, false, true, false}},
      {"Start", 0, 0, {SDL_CONTROLLER_BUTTON_START}, PadState{0.0f, 0.0f, false, false, true}},
      // B and Y are not the game's: nothing.
      {"B and Y", 0, 0, {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_Y}, PadState{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hold(pad, c.left_x, c.left_y, c.buttons);
    PadState state = reader_->state();
    EXPECT_FLOAT_EQ(state.left_x, c.expected.left_x);
    EXPECT_FLOAT_EQ(state.left_y, c.expected.left_y);
    EXPECT_EQ(state.a, c.expected.a);
    EXPECT_EQ(state.x, c.expected.x);
    EXPECT_EQ(state.start, c.expected.start);
  }

  hold(pad, kFullRight, 0, {SDL_CONTROLLER_BUTTON_A});
  ASSERT_TRUE(pull_out(pad)) << SDL_GetError();
  EXPECT_TRUE(deliver());
  EXPECT_FALSE(reader_->connected());
  PadState state = reader_->state();
  EXPECT_EQ(state.left_x, 0.0f);
  EXPECT_FALSE(state.a);
}

TEST_F(GamepadReaderTest, APressLetGoWithinOnePumpIsStillAPressInItsEvents) {
  SDL_Joystick* pad = plug_in();
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  EXPECT_TRUE(deliver());
  hold(pad, 0, 0, {SDL_CONTROLLER_BUTTON_A});
  hold(pad, 0, 0, {});
  EXPECT_FALSE(reader_->state().a) << "the state after the pump is the last event's";
  std::vector<bool> a_held;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    if (event.type != SDL_CONTROLLERBUTTONDOWN && event.type != SDL_CONTROLLERBUTTONUP) continue;
    EXPECT_TRUE(reader_->plays(event.cbutton));
    a_held.push_back(GamepadReader::with_button(reader_->state(), event.cbutton).a);
  }
  EXPECT_EQ(a_held, (std::vector<bool>{true, false}));
  SDL_ControllerButtonEvent other{};
  other.which = SDL_JoystickInstanceID(pad) + 1;
  EXPECT_FALSE(reader_->plays(other)) << "another pad's";
  SDL_JoystickClose(pad);
}

TEST_F(GamepadReaderTest, ASecondPadWaitsAndTakesOverWhenTheFirstIsPulledOut) {
  SDL_Joystick* first = plug_in();
  ASSERT_NE(first, nullptr) << SDL_GetError();
  EXPECT_TRUE(deliver());
  SDL_Joystick* second = plug_in();
  ASSERT_NE(second, nullptr) << SDL_GetError();
  EXPECT_FALSE(deliver()) << "the second pad took over from the first";

  hold(second, kFullRight, 0, {SDL_CONTROLLER_BUTTON_A});
  EXPECT_FALSE(reader_->state().a) << "the second pad is read while the first is in";

  ASSERT_TRUE(pull_out(first)) << SDL_GetError();
  EXPECT_TRUE(deliver());
  ASSERT_TRUE(reader_->connected());
  hold(second, kFullRight, 0, {SDL_CONTROLLER_BUTTON_A});
  EXPECT_TRUE(reader_->state().a);
  EXPECT_FLOAT_EQ(reader_->state().left_x, 1.0f);
  SDL_JoystickClose(second);
}

}  // namespace
}  // namespace host
