/*
 * Turns a dead display connection into an end of the run with an exit status. The compositor check
 * passes through end_run_as_lost to end_run, which asks the stored callback for that status. The
 * callback must be registered while a DisplayLoss lives, or it is dropped.
 */
#include "hosts/window/display_loss.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <utility>

namespace host {

namespace {

// wl_display_get_error, from the libwayland-client that SDL loaded for its driver (SDL
// links none of it into the program): non-zero once the connection has failed.
int wayland_display_error(void* display) {
  // RTLD_NOLOAD finds the library only if it is already loaded, but still adds a reference, which
  // dlclose gives back.
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return 0;
  using GetError = int (*)(void*);
  auto get_error = reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
  int error = get_error != nullptr ? get_error(display) : 0;
  dlclose(library);
  return error;
}

}  // namespace

DisplayLoss::DisplayLoss() {
  // A second instance leaves the first registered, and its destructor then clears nothing.
  if (current_ == nullptr) current_ = this;
}

DisplayLoss::~DisplayLoss() {
  if (current_ == this) current_ = nullptr;
}

void DisplayLoss::end_run(pc::EndReason reason, const std::string& what_happened) {
  int status = end_run_ ? end_run_(reason, what_happened) : 1;
  std::_Exit(status);
}

void DisplayLoss::end_run_as_lost(const char* server) {
  end_run(pc::EndReason::kDisplayLost,
          std::string("the display went away (its ") + server + " closed the connection)");
}

void DisplayLoss::end_run_if_compositor_is_lost(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return;
  }
  // The wl member belongs to a union, valid only after the subsystem test above.
  if (wayland_display_error(info.info.wl.display) != 0) end_run_as_lost("Wayland compositor");
#else
  (void)window;
#endif
}

void end_run_when_display_is_lost(EndRunInside end_run) {
  if (DisplayLoss* loss = DisplayLoss::current()) loss->set_end_run(std::move(end_run));
}

}  // namespace host
