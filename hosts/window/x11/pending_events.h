#pragma once
// Whether the desktop has sent the window anything since its events were last taken in.
//
// Taking events in (SDL_PumpEvents) on X reads the server's socket over and over (four
// reads that find nothing, and polls of the gamepad's hot-plug watches besides), a
// hundred times a second at the game's key tests. Where the window is on X, the socket
// says whether there is anything to read with one poll that does not wait, and Xlib's
// queue whether something was read already; elsewhere every intake goes ahead.

#include <SDL.h>

namespace host {

class PendingEvents {
 public:
  explicit PendingEvents(SDL_Window* window);
  // True when there may be events to take in; never wrong the other way.
  bool maybe() const;

 private:
  void* display_ = nullptr;  // SDL's X connection, or null
  int socket_ = -1;
};

}  // namespace host
