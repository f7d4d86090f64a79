// Which of SDL's renderers draw on the CPU, and so give way to the software path.
#include <SDL.h>
#include <gtest/gtest.h>

#include "hosts/window/gl_outlook.h"
#include "hosts/window/presenter.h"

namespace host {
namespace {

struct Case {
  const char* name;
  const char* renderer;
  uint32_t flags;
  const char* gl_renderer;
  bool software;
};

TEST(RendererChoiceTest, ARendererThatDrawsOnTheCpuIsToldApart) {
  const uint32_t gpu = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  const Case cases[] = {
      {"SDL's own, by its flag", "software", SDL_RENDERER_SOFTWARE, nullptr, true},
      {"SDL's own, by its name", "software", 0, nullptr, true},
      {"GL on llvmpipe (Xvfb, VMs)", "opengl", gpu, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"GLES on softpipe", "opengles2", gpu, "softpipe", true},
      {"GL on swrast", "opengl", gpu, "Software Rasterizer", true},
      {"GL on a GPU", "opengl", gpu, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
      {"GL on Intel", "opengl", gpu, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"a renderer without GL", "vulkan", gpu, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(renders_in_software(c.renderer, c.flags, c.gl_renderer), c.software);
  }
}

// Before any GL is made: only what is certain gives way, in the fallback line's words.
TEST(RendererChoiceTest, ASoftwareGlIsToldBeforeItIsMade) {
  struct Outlook {
    const char* name;
    GlOutlook outlook;
    const char* why;  // empty: only the renderer can tell
  };
  auto x = [](bool direct) {
    GlOutlook o;
    o.accelerated_renderer = "opengl";
    o.x11 = true;
    o.x_direct_rendering = direct;
    return o;
  };
  auto with = [](GlOutlook o, std::string GlOutlook::*field, const char* value) {
    o.*field = value;
    return o;
  };
  auto wayland = x(false);
  wayland.x11 = false;
  auto no_gpu_renderer = x(true);
  no_gpu_renderer.accelerated_renderer.clear();
  const Outlook cases[] = {
      {"an X server with the GPU (DRI3)", x(true), ""},
      {"an X server without it (Xvfb)", x(false),
       "opengl on a software rasteriser: the X server offers no direct rendering"},
      {"SDL's software renderer asked for",
       with(x(true), &GlOutlook::render_driver_hint, "software"), "software"},
      {"a GL driver asked for, without DRI",
       with(x(false), &GlOutlook::render_driver_hint, "opengles2"),
       "opengles2 on a software rasteriser: the X server offers no direct rendering"},
      {"SDL built with no GPU renderer", no_gpu_renderer, "software"},
      {"Mesa told to draw in software", with(x(true), &GlOutlook::libgl_always_software, "1"),
       "opengl on Mesa's software rasteriser (LIBGL_ALWAYS_SOFTWARE)"},
      {"Mesa told not to", with(x(true), &GlOutlook::libgl_always_software, "false"), ""},
      {"llvmpipe by name", with(x(true), &GlOutlook::gallium_driver, "llvmpipe"),
       "opengl on llvmpipe (GALLIUM_DRIVER)"},
      {"a GPU's driver by name", with(x(true), &GlOutlook::gallium_driver, "radeonsi"), ""},
      {"Wayland: the renderer tells", wayland, ""},
  };
  for (const Outlook& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(software_before_gl(c.outlook), c.why);
  }
}

}  // namespace
}  // namespace host
