#include "hosts/window/display_loss.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <utility>

namespace host {

namespace {

std::function<int()> g_end_run;

// Must not return: Xlib would end the process with a message of its own and no word
// to the files. Nor may it unwind through Xlib's C frames, so the process ends here,
// with nothing (no window, no library's atexit) going back to the dead connection.
int on_display_lost(Display* display) {
  (void)display;
  int status = g_end_run ? g_end_run() : 1;
  std::_Exit(status);
}

}  // namespace

void end_run_when_display_is_lost(std::function<int()> end_run) {
  g_end_run = std::move(end_run);
  XSetIOErrorHandler(on_display_lost);
}

}  // namespace host
