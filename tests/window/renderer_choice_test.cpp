// Which of SDL's renderers draw on the CPU, and so give way to the software path.
#include <SDL.h>
#include <gtest/gtest.h>

#include "hosts/window/renderer_presenter.h"
#include "hosts/window/software_gl_signs.h"

namespace host {
namespace {

// Checks two ways of telling that drawing would happen on the CPU. renders_in_software judges a
// renderer by its name, its flags and its GL renderer string. software_gl_reason works from
// settings and facts about the display alone, and answers in words, or with nothing where those do
// not settle it. Both tests walk a table and share no state, so a new situation is one more row.
struct Case {
  const char* name;
  const char* renderer;
  uint32_t flags;
  const char* gl_renderer;
  bool software;
};

TEST(RendererChoiceTest, ARendererThatDrawsOnTheCpuIsToldApart) {
  const uint32_t gpu = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  // The GL rows carry the same flags whether they expect true or false, so only the GL string can
  // decide them. The Radeon row contains "LLVM 15.0.6" just as the llvmpipe row does: matching on
  // LLVM alone would turn a GPU away.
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
  struct SignsCase {
    const char* name;
    SoftwareGlSigns signs;
    const char* why;  // empty: only the renderer can tell
  };
  // SDL's first GPU renderer, SDL_RENDER_DRIVER, LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER,
  // under X, the X server offering the GPU.
  const SoftwareGlSigns gpu_x{"opengl", "", "", "", true, true};
  // Differs from gpu_x in the last flag alone. The Wayland row has that flag false too and expects
  // no reason, so it may count only when the flag before it says X.
  const SoftwareGlSigns xvfb{"opengl", "", "", "", true, false};
  // A driver asked for takes the place of SDL's first one in the words: "opengl" with "opengles2"
  // asked for must report opengles2.
  const SignsCase cases[] = {
      {"an X server with the GPU (DRI3)", gpu_x, ""},
      {"an X server without it (Xvfb)", xvfb,
       "opengl on a software rasteriser: the X server offers no direct rendering"},
      {"SDL's software renderer asked for",
       SoftwareGlSigns{"opengl", "software", "", "", true, true}, "software"},
      {"a GL driver asked for, without DRI",
       SoftwareGlSigns{"opengl", "opengles2", "", "", true, false},
       "opengles2 on a software rasteriser: the X server offers no direct rendering"},
      {"SDL built with no GPU renderer", SoftwareGlSigns{"", "", "", "", true, true}, "software"},
      {"Mesa told to draw in software", SoftwareGlSigns{"opengl", "", "1", "", true, true},
       "opengl on Mesa's software rasteriser (LIBGL_ALWAYS_SOFTWARE)"},
      {"Mesa told not to", SoftwareGlSigns{"opengl", "", "false", "", true, true}, ""},
      {"llvmpipe by name", SoftwareGlSigns{"opengl", "", "", "llvmpipe", true, true},
       "opengl on llvmpipe (GALLIUM_DRIVER)"},
      {"a GPU's driver by name", SoftwareGlSigns{"opengl", "", "", "radeonsi", true, true}, ""},
      {"Wayland: the renderer tells", SoftwareGlSigns{"opengl", "", "", "", false, false}, ""},
  };
  for (const SignsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(software_gl_reason(c.signs), c.why);
  }
}

}  // namespace
}  // namespace host
