#pragma once
// The software path: our palette lookup and our scaling into the window's pixels
// (window_pixels.h), redrawing only what changed; where the display server scales
// exactly as we would, the picture at its own size and the server's scaling.

#include <SDL.h>

#include <memory>

#include "hosts/window/presenter.h"
#include "hosts/window/window_pixels.h"

namespace host {

// Into the window's own pixels; null (with SDL's error) where it has none (SDL 2's
// wayland and kmsdrm drivers).
std::unique_ptr<Presenter> make_software_presenter(SDL_Window* window, bool square_pixels);
// Into `pixels`.
std::unique_ptr<Presenter> make_software_presenter(std::unique_ptr<WindowPixels> pixels,
                                                   bool square_pixels);

}  // namespace host
