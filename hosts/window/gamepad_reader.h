#pragma once
// A gamepad in the window, through SDL's game controller API: the first pad plugged
// in is the one played with, opened when SDL announces it (at start-up too) and let
// go when it is pulled out, when the next one still plugged in takes its place. What
// its stick and buttons mean is the shared mapping's (hosts/core/input/gamepad.h).

#include <SDL.h>

#include "hosts/core/input/gamepad.h"

namespace host {

class GamepadReader {
 public:
  GamepadReader() = default;
  GamepadReader(const GamepadReader&) = delete;
  GamepadReader& operator=(const GamepadReader&) = delete;
  ~GamepadReader();

  // SDL_CONTROLLERDEVICEADDED and SDL_CONTROLLERDEVICEREMOVED; other events are not
  // its business. True when the pad played with changed: its mapping starts afresh.
  bool handle_event(const SDL_Event& event);

  bool connected() const { return pad_ != nullptr; }
  // The pad as it is now; at rest when there is none.
  PadState state() const;
  // SDL_CONTROLLERBUTTONDOWN and UP: whether the event is of the pad played with.
  bool plays(const SDL_ControllerButtonEvent& event) const {
    return pad_ != nullptr && event.which == instance_id_;
  }
  // `state` with the button the event is about as the event left it: SDL's state after
  // its pump is the last event's, and a press let go within one pump is still a press.
  static PadState with_button(PadState state, const SDL_ControllerButtonEvent& event);

 private:
  bool open(int device_index);
  void close();

  SDL_GameController* pad_ = nullptr;
  SDL_JoystickID instance_id_ = -1;
};

}  // namespace host
