#pragma once
// The window host: the PC's picture in an SDL2 window, the desktop's mouse and
// keyboard as the PC's, real time as the platform clock.

#include <memory>
#include <string>

#include "hosts/core/config/options.h"
#include "hosts/core/config/settings.h"
#include "hosts/core/run/session.h"
#include "platform/host.h"

namespace host {

// Opens the window. When there is no display to open it on, returns null and sets
// *error to the one line to print (what is wrong and how to run headless instead).
// The host releases the mouse and closes the window when it is destroyed, and then
// puts in *closed_size the size the window last had out of fullscreen (left as it is
// when the window was fullscreen throughout).
std::unique_ptr<pc::Host> open_window_host(const Options& options, Session& session,
                                           std::string* error, WindowSize* closed_size = nullptr);

}  // namespace host
