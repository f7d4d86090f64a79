#pragma once
// The window's pixels on X without SDL's round trip a present: an image of our own in
// memory shared with the server (MIT-SHM, shared_image.h), sent on a connection of our
// own (whose events nobody else reads). Each rectangle is one put, the last asks the
// server to say when it has read the memory, and nothing waits for that: the next
// present, some 14 ms later, finds the word already come (one read, no wait) before it
// draws into the image again. Where the server has RENDER it also scales the picture
// itself (xrender_scaler.h).

#include <SDL.h>

#include <memory>

#include "hosts/window/window_pixels.h"
#include "hosts/window/x11/x_server.h"

namespace host {

// Null where the window is not on X, the server is not on this machine, or has no
// MIT-SHM that reaches our memory (xlib_server.h).
std::unique_ptr<WindowPixels> make_x_window_pixels(SDL_Window* window);

// The same on `server` (kept), for SDL's `window`; null where the server can have no
// image of the window's size.
std::unique_ptr<WindowPixels> make_x_window_pixels(std::unique_ptr<XServer> server,
                                                   SDL_Window* window);

}  // namespace host
