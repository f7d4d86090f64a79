/*
 * Keeps at most one SDL controller open and polls it on demand. Device events drive open() and
 * close(), which change the handle and its instance id together; with_button() lays one button
 * event over a polled state.
 */
#include "hosts/window/gamepad_reader.h"

namespace host {

namespace {
// Full left or up gives -32768 / 32767, about -1.00003, so an axis can fall just below -1.
constexpr float kAxisFull = 32767.0f;  // SDL's axes run -32768..32767
}  // namespace

GamepadReader::~GamepadReader() { close(); }

bool GamepadReader::handle_event(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    // A second pad waits until the first is pulled out.
    return pad_ == nullptr && open(event.cdevice.which);
  }
  // A removal names the pad by instance id, whereas an addition carries a device index, which
  // open() takes.
  if (event.type == SDL_CONTROLLERDEVICEREMOVED && pad_ != nullptr &&
      event.cdevice.which == instance_id_) {
    close();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_IsGameController(i) && open(i)) break;
    }
    return true;
  }
  return false;
}

PadState GamepadReader::state() const {
  if (pad_ == nullptr) return {};
  PadState state;
  state.left_x = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX) / kAxisFull;
  state.left_y = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY) / kAxisFull;
  state.a = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_A) != 0;
  state.x = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_X) != 0;
  state.start = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_START) != 0;
  return state;
}

PadState GamepadReader::with_button(PadState state, const SDL_ControllerButtonEvent& event) {
  const bool down = event.state == SDL_PRESSED;
  switch (event.button) {
    case SDL_CONTROLLER_BUTTON_A:
      state.a = down;
      break;
    case SDL_CONTROLLER_BUTTON_X:
      state.x = down;
      break;
    case SDL_CONTROLLER_BUTTON_START:
      state.start = down;
      break;
    default:
      break;
  }
  return state;
}

// On failure the members stay as they were, so the loop over devices can try the next index.
bool GamepadReader::open(int device_index) {
  SDL_GameController* pad = SDL_GameControllerOpen(device_index);
  if (pad == nullptr) return false;
  pad_ = pad;
  instance_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  return true;
}

// Does nothing harmful without a pad, so the destructor can follow an earlier close().
void GamepadReader::close() {
  if (pad_ != nullptr) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  instance_id_ = -1;
}

}  // namespace host
