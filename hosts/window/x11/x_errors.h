#pragma once
// What the X code does with the server's errors, through the one pair of handlers of
// x_handlers.h.

#include <X11/Xlib.h>

#include <memory>

#include "hosts/window/x11/x_handlers.h"

namespace host {

// Errors of the server's while something is tried (an image attached, a scaling
// planned) are a "no", not the end of the program: caught on `display` from here until
// the trap goes. Sets Xlib's handlers for its life where no XHandlers lives.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;
  // After a round trip: whether the server refused anything since the trap was set.
  bool caught();

 private:
  Display* display_;
  std::unique_ptr<XHandlers> own_handlers_;  // null where an XHandlers lives
  Display* outer_trapped_ = nullptr;         // a trap this one is set inside, if any
  bool outer_caught_ = false;
};

// The server destroys a window with the connection that made it: when a window killer
// closes SDL's connection, a connection of the game's own (`connection`, beside SDL's)
// hears of it as `window` no longer existing, and may hear first. Such an error on it
// then ends the run as the display going away. Null stops it (the connection is about
// to close).
void watch_window(Display* connection, Window window);
// A resource of that connection's that the server frees with the window (RENDER's
// picture of it): any error about it, too, is the window gone. 0 for none.
void window_gone_if_error_about(XID resource);

// The rule those two set: whether `error`, heard on `from`, says the window watched on
// `connection` has gone.
struct WatchedWindow {
  Display* connection = nullptr;
  Window window = 0;
  XID resource = 0;  // 0: none
};
bool says_window_gone(const WatchedWindow& watched, const Display* from, const XErrorEvent& error);

}  // namespace host
