// The one file that sets Xlib's handlers. They are process-wide and take no argument
// of ours, so what they act on is found through the one live XHandlers.
#include "hosts/window/x11/x_handlers.h"

#include "hosts/window/display_loss.h"
#include "hosts/window/x11/x_errors.h"

namespace host {

namespace {

struct HandlerState {
  DisplayLoss* loss = nullptr;
  XErrorHandler error_before = nullptr;
  XIOErrorHandler io_error_before = nullptr;
  WatchedWindow watched;
  Display* trapped = nullptr;  // the connection a trap is set on, or null
  bool caught = false;
};

XHandlers* g_owner = nullptr;
HandlerState g_state;

int on_error(Display* display, XErrorEvent* error) {
  if (g_state.trapped != nullptr && display == g_state.trapped) {
    g_state.caught = true;
    return 0;
  }
  if (g_state.loss != nullptr && says_window_gone(g_state.watched, display, *error)) {
    g_state.loss->end_run_as_lost("X server");
  }
  return g_state.error_before != nullptr ? g_state.error_before(display, error) : 0;
}

// Must not return: Xlib would end the process with a message of its own and no word
// to the files. Nor may it unwind through Xlib's C frames: DisplayLoss ends the process
// from here.
int on_io_error(Display* display) {
  if (g_state.loss != nullptr) g_state.loss->end_run_as_lost("X server");
  return g_state.io_error_before != nullptr ? g_state.io_error_before(display) : 0;
}

}  // namespace

XHandlers::XHandlers(DisplayLoss* loss) {
  if (g_owner != nullptr) return;  // the first one holds them
  g_owner = this;
  g_state = HandlerState{};
  g_state.loss = loss;
  g_state.error_before = XSetErrorHandler(on_error);
  g_state.io_error_before = XSetIOErrorHandler(on_io_error);
}

XHandlers::~XHandlers() {
  if (g_owner != this) return;
  XSetErrorHandler(g_state.error_before);
  XSetIOErrorHandler(g_state.io_error_before);
  g_state = HandlerState{};
  g_owner = nullptr;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display) {
  if (g_owner == nullptr) own_handlers_ = std::make_unique<XHandlers>(nullptr);
  XSync(display_, False);  // earlier requests' errors are not the trap's
  outer_trapped_ = g_state.trapped;
  outer_caught_ = g_state.caught;
  g_state.trapped = display_;
  g_state.caught = false;
}

XErrorTrap::~XErrorTrap() {
  XSync(display_, False);
  // A trap set inside another gives the outer one back as it was: what this one caught
  // was its own caller's to answer.
  g_state.caught = outer_caught_;
  g_state.trapped = outer_trapped_;
}

bool XErrorTrap::caught() {
  XSync(display_, False);
  return g_state.caught;
}

void watch_window(Display* connection, Window window) {
  g_state.watched = WatchedWindow{connection, window, 0};
}

void window_gone_if_error_about(XID resource) { g_state.watched.resource = resource; }

bool says_window_gone(const WatchedWindow& watched, const Display* from, const XErrorEvent& error) {
  if (watched.connection == nullptr || from != watched.connection) return false;
  const bool about_window = (error.error_code == BadWindow || error.error_code == BadDrawable) &&
                            error.resourceid == watched.window;
  const bool about_resource = watched.resource != 0 && error.resourceid == watched.resource;
  return about_window || about_resource;
}

}  // namespace host
