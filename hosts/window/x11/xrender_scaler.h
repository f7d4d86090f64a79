#pragma once
// The X server's RENDER scaling the picture: the picture in a pixmap of the server's,
// composited into the window through a nearest-neighbour transform, once a read-back
// trial has shown that the server samples exactly as NearestBlocks says.

#include <SDL.h>

#include <memory>

#include "hosts/window/server_scaler.h"
#include "hosts/window/x11/x_server.h"

namespace host {

// On `server`, for SDL's `window`; null where the server has no RENDER for the window.
std::unique_ptr<ServerScaler> make_xrender_scaler(XServer& server, SDL_Window* window);

}  // namespace host
