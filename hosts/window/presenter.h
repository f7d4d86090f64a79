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
  // For --frame-stats: who scaled the last picture shown ("was scaled by the X
  // server", "was scaled here"); empty where the path does not know.
  virtual std::string scaling() const { return {}; }
};

// The draw paths, each made for a window or null with SDL's error left set.
// The plain window surface with our own palette lookup and scaling: where the video
// driver has one of its own (x11; SDL 2's wayland and kmsdrm have none).
std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window, bool square_pixels);
// SDL's default renderer, drawing with whatever it has: a streaming texture, scaled on
// the GPU where there is one.
std::unique_ptr<Presenter> make_sdl_renderer_presenter(SDL_Window* window, bool square_pixels);

// The software path: the window surface, or else SDL's renderer, software or not (under
// Wayland a window has no other way to the screen); `*error` says why neither would do.
std::unique_ptr<Presenter> make_software_presenter(SDL_Window* window, bool square_pixels,
                                                   std::string* error);
// SDL's renderer where it draws on a GPU. Where it would draw in software, the
// software path instead, with one line on stderr saying so: ours copies only what
// changed, SDL's redraws the window through a software GL every frame, and took the
// time of the game's frames. `software_gl` is why it would, when that was known before
// the window was made (gl_outlook.h): then no renderer is made to find out. Where the
// window has no surface the renderer stays, software or not: it is the only way.
std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, bool square_pixels,
                                                   const std::string& software_gl,
                                                   std::string* error);

// Whether a renderer of SDL's draws on the CPU: SDL's own software renderer, or a GL
// one on a software rasteriser (Mesa's llvmpipe, softpipe or swrast: Xvfb and many
// virtual machines). `gl_renderer` is GL_RENDERER's string, or null.
bool renders_in_software(const char* renderer_name, uint32_t renderer_flags,
                         const char* gl_renderer);

inline std::unique_ptr<Presenter> make_presenter(Renderer renderer, SDL_Window* window,
                                                 bool square_pixels, std::string* error,
                                                 const std::string& software_gl = "") {
  return renderer == Renderer::kSdl
             ? make_renderer_presenter(window, square_pixels, software_gl, error)
             : make_software_presenter(window, square_pixels, error);
}

}  // namespace host
