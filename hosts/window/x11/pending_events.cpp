/*
 * Remembers SDL's connection and its socket at construction, and answers true throughout where the
 * window is not on X.
 */
#include "hosts/window/x11/pending_events.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace host {

PendingEvents::PendingEvents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_ = info.info.x11.display;
    socket_ = ConnectionNumber(info.info.x11.display);
  }
}

bool PendingEvents::maybe() const {
  if (display_ == nullptr) return true;
  // Looked at before the socket: events Xlib has already read no longer show there, so poll alone
  // would miss them.
  if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
  pollfd socket{socket_, POLLIN, 0};
  return poll(&socket, 1, 0) != 0;  // readable, or an error the intake should meet
}

}  // namespace host
