// Which of SDL's renderers draw on the CPU, and so give way to the software path.
#include <SDL.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace host
