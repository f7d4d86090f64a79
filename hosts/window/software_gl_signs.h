#pragma once
// Whether SDL's renderer would draw on the CPU, told before it is made. Making it costs
// a GL context (under X, SDL makes one already for a window that is to carry GL), and
// on a software rasteriser that context is some 70 MB and a good part of a second
// before the first picture: all of it thrown away when the renderer then gives way to
// the software path. Only what is certain is told here; a GPU that turns out to be
// emulated is still found by the renderer's own name for it (renders_in_software).

#include <string>

namespace host {

// What can be known of the GL to come without loading any of it: the signs that it
// would draw in software.
struct SoftwareGlSigns {
  // The first of SDL's renderers that draws on a GPU (SDL_GetRenderDriverInfo), or
  // empty when SDL has none built in.
  std::string accelerated_renderer;
  std::string render_driver_hint;     // SDL_RENDER_DRIVER, as the player set it
  std::string libgl_always_software;  // Mesa's LIBGL_ALWAYS_SOFTWARE
  std::string gallium_driver;         // Mesa's GALLIUM_DRIVER
  // Under X: whether the server offers the GPU to its clients (DRI3, DRI2, or NVIDIA's
  // GLX). Mesa draws in software on a server without them (Xvfb, a remote display).
  bool x11 = false;
  bool x_direct_rendering = false;
};

// Why SDL's renderer would draw in software, in the few words of the fallback line
// ("software", "opengl on ..."); empty when only the renderer itself can tell.
std::string software_gl_reason(const SoftwareGlSigns& signs);

// The signs for the video driver SDL started (SDL_GetCurrentVideoDriver).
SoftwareGlSigns read_software_gl_signs(const char* video_driver);

}  // namespace host
