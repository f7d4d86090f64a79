#pragma once
// SDL's video, started the way the host needs it, and the window on a real display.

#include <SDL.h>

#include <optional>
#include <string>

#include "hosts/core/config/options.h"
#include "hosts/core/config/window_state.h"

namespace host {

// Starts SDL's video and opens the "Brombel" window, at `kept` when there is a size
// kept for the scale in force, else at the scale's own size; never smaller than the
// least window, which the desktop is told too. *opened_size is the size asked for.
// Returns null, with SDL shut down again and *error set to one line, when there is no
// display to open it on. With --renderer sdl, `*software_gl` says why SDL's renderer
// would draw in software, when that is known before any GL is loaded (and the window
// is then made without GL).
SDL_Window* open_sdl_window(const Options& options, std::optional<WindowSize> kept,
                            WindowSize* opened_size, std::string* software_gl, std::string* error);

// Closes the window and shuts SDL down.
void close_sdl_window(SDL_Window* window);

// True for the video drivers that put a window in front of someone; SDL falls back
// on drivers (offscreen, dummy, evdev) that show nothing.
bool shows_a_window(const char* driver_name);

}  // namespace host
