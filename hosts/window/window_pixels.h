#pragma once
// Where the software path draws the window's pixels, and how the rectangles it drew
// reach the screen: the interface between the software presenter and the display.
//
// SDL's window surface does it everywhere, but on X each of its updates ends with a
// round trip to the server (XSync: SDL must not touch the shared memory again until the
// server has read it), and the program sleeps through that wait 70 times a second. On
// X with MIT-SHM the X code of x11/ does it without (x11/x_window_pixels.h), and where
// the server has RENDER it can also scale the picture itself (server_scaler.h).

#include <SDL.h>

#include <memory>

#include "hosts/window/server_scaler.h"

namespace host {

class WindowPixels {
 public:
  virtual ~WindowPixels() = default;
  // The pixels to draw the window in, the window's size; null if there are none now.
  // May be another surface than the last one (after a resize).
  virtual SDL_Surface* surface() = 0;
  // Sends all of the surface, or only these rectangles of it, to the screen.
  virtual void send_all() = 0;
  virtual void send(const SDL_Rect* rects, int count) = 0;
  // The server's own scaling of the picture into the window, where it has one.
  virtual ServerScaler* server_scaler() { return nullptr; }
};

// The X one where the window is on X with MIT-SHM, else SDL's window surface; null
// (with SDL's error) when the window cannot be drawn in at all.
std::unique_ptr<WindowPixels> make_window_pixels(SDL_Window* window);

}  // namespace host
