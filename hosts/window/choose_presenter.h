#pragma once
// Which path draws the window's picture (the table is in choose_presenter.cpp).

#include <SDL.h>

#include <memory>
#include <string>

#include "hosts/core/config/options.h"
#include "hosts/window/presenter.h"

namespace host {

// The presenter for `window` under --renderer `renderer`. `software_gl` is why SDL's
// renderer would draw in software, when that was known before the window was made
// (software_gl_signs.h), else empty. Null, with `*error` saying why, when no path can
// draw in the window. A path chosen over the one asked for says so on stderr.
std::unique_ptr<Presenter> choose_presenter(Renderer renderer, SDL_Window* window,
                                            bool square_pixels, const std::string& software_gl,
                                            std::string* error);

}  // namespace host
