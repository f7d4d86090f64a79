/*
 * Predicts software drawing in two steps: look_at_gl() gathers the facts from SDL, the environment
 * and the X server, and software_before_gl() judges from that struct alone. The checks run in
 * order and the first that matches supplies the text, so the hint outranks Mesa's variables, and
 * those outrank the X server's answer.
 */
#include "hosts/window/gl_outlook.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <strings.h>

#include <cstdlib>

namespace host {

namespace {

// An unset variable and an empty one both come back as "", which mesa_true() takes as false.
std::string environment(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

// Mesa reads a boolean variable as true unless it is empty, 0, n, no, f or false.
bool mesa_true(const std::string& value) {
  if (value.empty()) return false;
  for (const char* no : {"0", "n", "no", "f", "false"}) {
    if (strcasecmp(value.c_str(), no) == 0) return false;
  }
  return true;
}

// Asks over a short-lived connection of its own, to the default display; one of the three
// extensions is enough.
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

}  // namespace

std::string software_before_gl(const GlOutlook& outlook) {
  const std::string& hint = outlook.render_driver_hint;
  if (strcasecmp(hint.c_str(), "software") == 0 || outlook.accelerated_renderer.empty()) {
    return "software";
  }
  // A driver named by the player is the one SDL makes; the rest speak of GL.
  const std::string gl = hint.empty() ? outlook.accelerated_renderer : hint;
  // Only the first six characters count, so "opengles2" goes on to the checks below while "vulkan"
  // leaves here with no verdict.
  if (gl.compare(0, 6, "opengl") != 0) return "";
  if (mesa_true(outlook.libgl_always_software)) {
    return gl + " on Mesa's software rasteriser (LIBGL_ALWAYS_SOFTWARE)";
  }
  for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast"}) {
    if (strcasecmp(outlook.gallium_driver.c_str(), rasteriser) == 0) {
      return gl + " on " + rasteriser + " (GALLIUM_DRIVER)";
    }
  }
  // The direct rendering flag is also false when X was never asked, so it means something only
  // together with x11.
  if (outlook.x11 && !outlook.x_direct_rendering) {
    return gl + " on a software rasteriser: the X server offers no direct rendering";
  }
  return "";
}

GlOutlook look_at_gl(const char* video_driver) {
  GlOutlook outlook;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0) {
      outlook.accelerated_renderer = info.name;
      // Stops at the first accelerated driver in SDL's own order, leaving the name empty if there
      // is none.
      break;
    }
  }
  if (const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) outlook.render_driver_hint = hint;
  outlook.libgl_always_software = environment("LIBGL_ALWAYS_SOFTWARE");
  outlook.gallium_driver = environment("GALLIUM_DRIVER");
  outlook.x11 = video_driver != nullptr && strcasecmp(video_driver, "x11") == 0;
  if (outlook.x11) outlook.x_direct_rendering = x_server_offers_direct_rendering();
  return outlook;
}

}  // namespace host
