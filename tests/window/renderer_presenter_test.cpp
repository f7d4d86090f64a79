// The renderer path's last step: by the whole multiple with nearest sampling, then the
// rest of the way smooth, as the software path scales. On SDL's dummy video driver with
// SDL's software renderer, read back after the present. Stripes one pixel wide are the
// hardest case: a smooth step must blend them somewhere; a window of the whole multiple
// itself shows them sharp, with nothing but the picture's own colours.
#include "hosts/window/renderer_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/machine.h"
#include "platform/services.h"
#include "tests/support/dummy_window.h"

namespace host {
namespace {

// SDL's software renderer, whose pixels read back exactly.
class SoftwareRendererWindow : public test::DummyWindow {
 public:
  SoftwareRendererWindow(int w, int h) : test::DummyWindow(w, h, "software") {}
};

// The colours the window shows inside `rect`.
std::set<uint32_t> colours_in(SDL_Window* window, const SDL_Rect& rect) {
  std::set<uint32_t> colours;
  std::vector<uint32_t> pixels(static_cast<size_t>(rect.w) * rect.h);
  if (SDL_RenderReadPixels(SDL_GetRenderer(window), &rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           rect.w * 4) != 0) {
    return colours;
  }
  for (uint32_t pixel : pixels) colours.insert(pixel & 0xFFFFFFu);
  return colours;
}

TEST(WindowRendererPresenter, TheLastStepIsSmoothWhereTheWindowIsNoWholeMultiple) {
  struct Case {
    const char* name;
    int w;
    int h;
    SDL_Rect inside;  // of the picture's rectangle
    bool blended;
  };
  const Case cases[] = {
      {"933 x 700 of 2 x 320 x 240: smooth", 1000, 700, {100, 100, 400, 400}, true},
      {"960 x 720, the whole multiple 3: sharp", 960, 720, {100, 100, 400, 400}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoftwareRendererWindow window(c.w, c.h);
    ASSERT_NE(window.get(), nullptr) << SDL_GetError();
    std::unique_ptr<Presenter> presenter = make_renderer_presenter(window.get(), false);
    ASSERT_NE(presenter, nullptr) << SDL_GetError();
    pc::reset_machine();
    pc::bios_set_video_mode(0x13);
    pc::Machine& machine = pc::machine();
    for (size_t i = 0; i < pc::kVisibleBytes; ++i) machine.vga_memory[i] = i % 2 == 0 ? 15 : 0;
    presenter->present(machine);
    const std::set<uint32_t> colours = colours_in(window.get(), c.inside);
    ASSERT_FALSE(colours.empty()) << SDL_GetError();
    const std::set<uint32_t> black_and_white{0x000000u, 0xFFFFFFu};
    if (c.blended) {
      EXPECT_GT(colours.size(), 2u) << "every pixel black or white: no smooth step";
    } else {
      EXPECT_EQ(colours, black_and_white);
    }
  }
}

}  // namespace
}  // namespace host
