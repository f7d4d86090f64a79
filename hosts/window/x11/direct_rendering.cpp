/*
 * Opens the default display on a short connection, asks for three extensions by name and answers
 * true if at least one is present; the numbers each query returns go unused.
 */
#include "hosts/window/x11/direct_rendering.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace host {

bool x_server_offers_direct_rendering() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;  // no answer: let the renderer tell
  bool offered = false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0;
    int first_event = 0;
    int first_error = 0;
    if (XQueryExtension(display, extension, &opcode, &first_event, &first_error)) offered = true;
  }
  XCloseDisplay(display);
  return offered;
}

}  // namespace host
