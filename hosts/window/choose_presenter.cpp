// Which path draws, asked in this order:
//
//   --renderer  known before the window      paths tried, the first that can draw wins
//   ----------  ---------------------------  ------------------------------------------
//   software    -                            software path; SDL's renderer (no surface:
//                                            SDL 2's wayland, kmsdrm)
//   sdl         its GL would be in software  software path (said); SDL's renderer
//   sdl         nothing                      SDL's renderer, unless it turns out to draw
//                                            in software: then the software path (said)
//                                            where the window has a surface
//
// SDL's renderer in software redraws the whole window through a software GL every
// frame, and took the time of the game's frames; the software path copies only what
// changed. Where the window has no surface the renderer stays, software or not: it is
// the only way to the screen.
#include "hosts/window/choose_presenter.h"

#include <cstdio>

#include "hosts/window/renderer_presenter.h"
#include "hosts/window/software_presenter.h"

namespace host {

namespace {

void say_software_instead(const std::string& why) {
  std::fprintf(stderr,
               "brombel: SDL's renderer draws in software here (%s); using the software path "
               "instead\n",
               why.c_str());
}

// Each step clears SDL's error first: what it says at the end is why the last one
// failed, not something an earlier call of SDL's left behind (a library it could not
// load, say).
std::unique_ptr<Presenter> software_path(SDL_Window* window, bool square_pixels) {
  SDL_ClearError();
  return make_software_presenter(window, square_pixels);
}

std::unique_ptr<Presenter> sdl_renderer(SDL_Window* window, bool square_pixels) {
  SDL_ClearError();
  return make_renderer_presenter(window, square_pixels);
}

std::unique_ptr<Presenter> no_path(std::string* error) {
  *error = std::string("cannot draw in the window: ") + SDL_GetError();
  return nullptr;
}

}  // namespace

std::unique_ptr<Presenter> choose_presenter(Renderer renderer, SDL_Window* window,
                                            bool square_pixels, const std::string& software_gl,
                                            std::string* error) {
  if (renderer == Renderer::kSoftware) {
    if (std::unique_ptr<Presenter> software = software_path(window, square_pixels)) return software;
    if (std::unique_ptr<Presenter> sdl = sdl_renderer(window, square_pixels)) return sdl;
    return no_path(error);
  }
  if (!software_gl.empty()) {
    if (std::unique_ptr<Presenter> software = software_path(window, square_pixels)) {
      say_software_instead(software_gl);
      return software;
    }
    if (std::unique_ptr<Presenter> sdl = sdl_renderer(window, square_pixels)) return sdl;
    return no_path(error);
  }
  std::unique_ptr<Presenter> sdl = sdl_renderer(window, square_pixels);
  if (sdl == nullptr) {
    *error = std::string("cannot make a renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  const std::string why = why_renderer_draws_in_software(window);
  if (why.empty()) return sdl;
  // Found out the dear way: the renderer is made. It goes if the window has a surface,
  // and stays if not.
  std::unique_ptr<Presenter> software = make_software_presenter(window, square_pixels);
  if (software == nullptr) return sdl;
  sdl.reset();
  say_software_instead(why);
  return software;
}

}  // namespace host
