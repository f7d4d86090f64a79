#pragma once
// When the display goes away under the window (its X server died, or a window killer
// closed the connection), Xlib calls its I/O error handler in the middle of whatever
// call found out, and ends the process as soon as that handler returns. The run is
// ended from there, the orderly way, without going back into the display's library.
// Under Wayland SDL hears of it in its own event pump and says only SDL_QUIT, as for a
// player's quit: the connection's error tells the two apart.

#include <SDL.h>
#include <X11/Xlib.h>

#include <functional>

namespace host {

// From now on a lost display calls `end_run` with what served it ("X server",
// "Wayland compositor"); `end_run` finishes the run's files and says what happened,
// and the process then ends with the status it returns.
void end_run_when_display_is_lost(std::function<int(const char* server)> end_run);

// The server destroys a window with the connection that made it: when a window killer
// closes SDL's connection, a connection of the game's own (`connection`, beside SDL's)
// hears of it as `window` no longer existing, and may hear first. From now on such an
// error on it ends the run as the display going away, and any other error goes to the
// handler that was there before. Null stops it (the connection is about to close).
void end_run_when_window_is_gone(Display* connection, Window window);
// A resource of that connection's that the server frees with the window (RENDER's
// picture of it): any error about it, too, is the window gone. 0 for none.
void count_as_the_window(XID resource);

// At SDL_QUIT: when it was the Wayland compositor going away, ends the run as above
// and does not return.
void end_run_if_compositor_is_lost(SDL_Window* window);

}  // namespace host
