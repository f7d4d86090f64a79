#pragma once
// The picture out: what the VGA shows right now, put into the window once.

#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/common/options.h"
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
};

// Our own palette lookup and scaling into the window's surface.
std::unique_ptr<Presenter> make_software_presenter(SDL_Window* window, bool square_pixels,
                                                   std::string* error);
// SDL's default renderer: a streaming texture, scaled on the GPU where there is one.
std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, bool square_pixels,
                                                   std::string* error);

inline std::unique_ptr<Presenter> make_presenter(Renderer renderer, SDL_Window* window,
                                                 bool square_pixels, std::string* error) {
  return renderer == Renderer::kSdl ? make_renderer_presenter(window, square_pixels, error)
                                    : make_software_presenter(window, square_pixels, error);
}

}  // namespace host
