#pragma once
// The window host: the PC's picture in an SDL2 window, the desktop's mouse and
// keyboard as the PC's, real time as the platform clock.

#include <memory>
#include <string>

#include "hosts/core/config/options.h"
#include "hosts/core/run/session.h"
#include "platform/host.h"

namespace host {

// Opens the window, at the size the player left it at when that was under the scale
// in force (window_state.h). When there is no display to open it on, returns null and
// sets *error to the one line to print (what is wrong and how to run headless
// instead). The host releases the mouse and closes the window when it is destroyed,
// and then keeps the window's size out of fullscreen if the player resized it.
std::unique_ptr<pc::Host> open_window_host(const Options& options, Session& session,
                                           std::string* error);

}  // namespace host
