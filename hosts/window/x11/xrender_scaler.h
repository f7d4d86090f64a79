#pragma once
// The X server's RENDER scaling the picture: the picture in a pixmap of the server's,
// composited into the window through a nearest-neighbour transform.

#include <SDL.h>
#include <X11/Xlib.h>

#include <memory>

#include "hosts/window/server_scaler.h"

namespace host {

// On `display` (ours, with MIT-SHM), for SDL's `window` (`x_window` on X); null where
// the server has no RENDER or the window is not of 24-bit colour.
std::unique_ptr<ServerScaler> make_xrender_scaler(Display* display, SDL_Window* window,
                                                  Window x_window,
                                                  const XWindowAttributes& attributes);

}  // namespace host
