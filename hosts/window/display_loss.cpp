#include "hosts/window/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <utility>

namespace host {

namespace {

std::function<int(const char*)> g_end_run;

[[noreturn]] void end_run(const char* server) {
  int status = g_end_run ? g_end_run(server) : 1;
  std::_Exit(status);
}

// Must not return: Xlib would end the process with a message of its own and no word
// to the files. Nor may it unwind through Xlib's C frames, so the process ends here,
// with nothing (no window, no library's atexit) going back to the dead connection.
int on_display_lost(Display* display) {
  (void)display;
  end_run("X server");
}

Display* g_own_connection = nullptr;
Window g_own_window = 0;
XID g_window_resource = 0;
XErrorHandler g_handler_before = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  const bool window_gone = ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
                            error->resourceid == g_own_window) ||
                           (g_window_resource != 0 && error->resourceid == g_window_resource);
  if (display == g_own_connection && window_gone) {
    end_run("X server");
  }
  return g_handler_before != nullptr ? g_handler_before(display, error) : 0;
}

// wl_display_get_error, from the libwayland-client that SDL loaded for its driver (SDL
// links none of it into the program): non-zero once the connection has failed.
int wayland_display_error(void* display) {
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return 0;
  using GetError = int (*)(void*);
  auto get_error = reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
  int error = get_error != nullptr ? get_error(display) : 0;
  dlclose(library);
  return error;
}

}  // namespace

void end_run_when_display_is_lost(std::function<int(const char* server)> end_run) {
  g_end_run = std::move(end_run);
  XSetIOErrorHandler(on_display_lost);
}

void end_run_when_window_is_gone(Display* connection, Window window) {
  if (connection != nullptr && g_own_connection == nullptr) {
    g_handler_before = XSetErrorHandler(on_x_error);
  } else if (connection == nullptr && g_own_connection != nullptr) {
    XSetErrorHandler(g_handler_before);
    g_handler_before = nullptr;
  }
  g_own_connection = connection;
  g_own_window = window;
  g_window_resource = 0;
}

void count_as_the_window(XID resource) { g_window_resource = resource; }

void end_run_if_compositor_is_lost(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return;
  }
  if (wayland_display_error(info.info.wl.display) != 0) end_run("Wayland compositor");
#else
  (void)window;
#endif
}

}  // namespace host
