#pragma once
// The picture out: what the VGA shows right now, put into the window once. Which path
// does it is chosen in choose_presenter.h.

#include <string>

#include "platform/machine.h"

namespace host {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the frame buffer through the DAC, letterboxed; black while the VGA is not
  // in mode 13h. Never waits for the display's vertical blank.
  virtual void present(const pc::Machine& machine) = 0;
  // The renderer lost its textures (SDL_RENDER_DEVICE_RESET).
  virtual void device_reset() {}
  // The window was exposed, resized or shown again: what it shows may no longer be
  // what was last presented. The next present shows all of the picture.
  virtual void window_changed() {}
  // For --frame-stats: who scaled the last picture shown ("was scaled by the X
  // server", "was scaled here"); empty where the path does not know.
  virtual std::string scaling() const { return {}; }
};

}  // namespace host
