#pragma once
// The picture out: what the VGA shows right now, put into the window once.

#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/core/config/options.h"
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
// SDL's default renderer: a streaming texture, scaled on the GPU. Where SDL's
// renderer would draw in software after all, the software path instead, with one
// line on stderr saying so: ours copies only what changed, SDL's redraws the window
// through a software GL every frame, and took the time of the game's frames.
std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, bool square_pixels,
                                                   std::string* error);

// Whether a renderer of SDL's draws on the CPU: SDL's own software renderer, or a GL
// one on a software rasteriser (Mesa's llvmpipe, softpipe or swrast: Xvfb and many
// virtual machines). `gl_renderer` is GL_RENDERER's string, or null.
bool renders_in_software(const char* renderer_name, uint32_t renderer_flags,
                         const char* gl_renderer);

inline std::unique_ptr<Presenter> make_presenter(Renderer renderer, SDL_Window* window,
                                                 bool square_pixels, std::string* error) {
  return renderer == Renderer::kSdl ? make_renderer_presenter(window, square_pixels, error)
                                    : make_software_presenter(window, square_pixels, error);
}

}  // namespace host
