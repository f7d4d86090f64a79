/*
 * Collects hints about the coming GL from SDL's driver list, the environment and the X server,
 * then judges them in a separate step that reads nothing but the struct it is given. The tests run
 * in order and the first match supplies the reason.
 */
#include "hosts/window/software_gl_signs.h"

#include <SDL.h>
#include <strings.h>

#include <cstdlib>

#include "hosts/window/x11/direct_rendering.h"

namespace host {

namespace {

std::string environment(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

// Mesa reads a boolean variable as true unless it is empty, 0, n, no, f or false.
bool mesa_true(const std::string& value) {
  if (value.empty()) return false;
  // Case is ignored, so "FALSE" is false, while anything unlisted, such as "2" or "off", counts as
  // true.
  for (const char* no : {"0", "n", "no", "f", "false"}) {
    if (strcasecmp(value.c_str(), no) == 0) return false;
  }
  return true;
}

}  // namespace

std::string software_gl_reason(const SoftwareGlSigns& signs) {
  const std::string& hint = signs.render_driver_hint;
  // With no accelerated renderer this answers whatever the hint says, so `gl` below is never
  // empty.
  if (strcasecmp(hint.c_str(), "software") == 0 || signs.accelerated_renderer.empty()) {
    return "software";
  }
  // A driver named by the player is the one SDL makes; the rest speak of GL.
  const std::string gl = hint.empty() ? signs.accelerated_renderer : hint;
  // A prefix test: "opengles2" goes on to the GL checks, "vulkan" returns here with no reason.
  if (gl.compare(0, 6, "opengl") != 0) return "";
  if (mesa_true(signs.libgl_always_software)) {
    return gl + " on Mesa's software rasteriser (LIBGL_ALWAYS_SOFTWARE)";
  }
  for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast"}) {
    if (strcasecmp(signs.gallium_driver.c_str(), rasteriser) == 0) {
      return gl + " on " + rasteriser + " (GALLIUM_DRIVER)";
    }
  }
  if (signs.x11 && !signs.x_direct_rendering) {
    return gl + " on a software rasteriser: the X server offers no direct rendering";
  }
  return "";
}

SoftwareGlSigns read_software_gl_signs(const char* video_driver) {
  SoftwareGlSigns signs;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0) {
      signs.accelerated_renderer = info.name;
      break;
    }
  }
  // SDL_GetHint gives null when nothing is set, and a std::string must not be assigned null.
  if (const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER)) signs.render_driver_hint = hint;
  signs.libgl_always_software = environment("LIBGL_ALWAYS_SOFTWARE");
  signs.gallium_driver = environment("GALLIUM_DRIVER");
  signs.x11 = video_driver != nullptr && strcasecmp(video_driver, "x11") == 0;
  // Left false elsewhere, which is harmless because the flag is read only when x11 is true.
  if (signs.x11) signs.x_direct_rendering = x_server_offers_direct_rendering();
  return signs;
}

}  // namespace host
