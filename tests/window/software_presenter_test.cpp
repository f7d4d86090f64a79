// The software path presents only what changed, into a window surface that keeps
// what it was given; after every present the surface must hold exactly the whole
// picture, letterbox bars and all. On SDL's dummy video driver, whose window surface
// is plain memory.
#include "hosts/window/software_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "hosts/core/config/options.h"
#include "hosts/window/letterbox.h"
#include "hosts/window/nearest_blocks.h"
#include "hosts/window/pixel_layout.h"
#include "hosts/window/sharp_scaler.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "tests/support/dummy_window.h"

namespace host {
namespace {

// Resizable, as the game's window is.
class DummyWindow : public test::DummyWindow {
 public:
  DummyWindow(int w, int h) : test::DummyWindow(w, h, nullptr, SDL_WINDOW_RESIZABLE) {}
};

// What the window must show: black, and the picture scaled whole into its rectangle
// (nothing but black outside mode 13h).
std::vector<uint32_t> expected_pixels(const pc::Machine& machine, const SDL_PixelFormat& format,
                                      int w, int h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, SDL_MapRGB(&format, 0, 0, 0));
  if (machine.video_mode != pc::kModeGraphics) return pixels;
  PictureFit fit = fit_picture(w, h, false);
  pc::PaletteRgb colours;
  SharpScaler scaler;
  scaler.plan(fit, pc::kScreenWidth, pc::kScreenHeight);
  scaler.draw(machine.vga_memory.data(), colours.pixels(machine.dac, pixel_layout(format)),
              reinterpret_cast<uint8_t*>(pixels.data()), w * 4);
  return pixels;
}

// The first pixel where the window's surface differs from what it must show, or "".
std::string first_difference(SDL_Window* window, const pc::Machine& machine) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return "no surface";
  std::vector<uint32_t> expected =
      expected_pixels(machine, *surface->format, surface->w, surface->h);
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      uint32_t want = expected[static_cast<size_t>(y) * surface->w + x];
      if (row[x] != want) {
        return std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(surface->w) +
               "x" + std::to_string(surface->h);
      }
    }
  }
  return "";
}

// A new surface may hold anything; so may one the window no longer shows.
bool scribble_over(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  return surface != nullptr &&
         SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 100, 50)) == 0;
}

TEST(WindowSoftwarePresenter, EveryPresentLeavesTheWholePictureInTheWindow) {
  DummyWindow window(1000, 700);  // blended, with bars left and right
  ASSERT_NE(window.get(), nullptr) << SDL_GetError();
  std::unique_ptr<Presenter> presenter = make_software_presenter(window.get(), false);
  ASSERT_NE(presenter, nullptr) << SDL_GetError();

  pc::reset_machine();
  pc::bios_set_video_mode(0x13);
  pc::Machine& machine = pc::machine();
  std::mt19937 random(7);
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    // Stars: a few pixels here and there; now and then a band, new colours, the text
    // screen, or a window of another size.
    for (int i = 0; i < 40; ++i) {
      machine.vga_memory[random() % pc::kVisibleBytes] = static_cast<uint8_t>(random());
    }
    if (step % 9 == 4) {
      for (int i = 0; i < 3 * pc::kScreenWidth; ++i) machine.vga_memory[20'000 + i] ^= 0x0F;
    }
    if (step % 11 == 5) {
      pc::Palette palette = machine.dac.palette();
      palette[random() % 256] = pc::DacEntry{static_cast<uint8_t>(random() % 64), 5, 60};
      machine.dac.load(palette);
    }
    if (step == 20) machine.video_mode = pc::kModeText;
    if (step == 22) machine.video_mode = pc::kModeGraphics;
    bool contents_unknown = false;
    if (step == 30) {
      SDL_SetWindowSize(window.get(), 960, 720);  // unblended, no bars
      contents_unknown = true;
    }
    if (step == 45) {
      SDL_SetWindowSize(window.get(), 700, 700);  // bars above and below
      contents_unknown = true;
    }
    if (step == 50) {
      // Away and back between two presents: a new surface of the old size, which the
      // host hears of as SDL_WINDOWEVENT_SIZE_CHANGED.
      SDL_SetWindowSize(window.get(), 640, 480);
      SDL_GetWindowSurface(window.get());
      SDL_SetWindowSize(window.get(), 700, 700);
      presenter->window_changed();
      contents_unknown = true;
    }
    if (step == 55) {
      // Exposed, say: the present after window_changed() draws it all again.
      presenter->window_changed();
      contents_unknown = true;
    }
    SDL_PumpEvents();
    if (contents_unknown) {
      ASSERT_TRUE(scribble_over(window.get()));
    }
    presenter->present(machine);
    ASSERT_EQ(first_difference(window.get(), machine), "");
  }
}

// A display server that scales as NearestBlocks says, into the dummy window's surface
// (the window as the screen shows it), and may refuse a size.
class FakeServer final : public ServerScaler {
 public:
  explicit FakeServer(SDL_Window* window) : window_(window) {}
  ~FakeServer() override { SDL_FreeSurface(picture_); }

  void window_size(int* w, int* h) override { SDL_GetWindowSize(window_, w, h); }
  bool plan(const NearestBlocks& blocks, int source_w, int source_h) override {
    ++plans;
    blocks_ = blocks;
    SDL_FreeSurface(picture_);
    picture_ = nullptr;
    if (refuse) return false;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    picture_ = SDL_CreateRGBSurfaceWithFormat(0, source_w, source_h, 32, screen->format->format);
    SDL_FillRect(picture_, nullptr, 0x00ABCDEFu);  // a trial's pixels, say
    return true;
  }
  SDL_Surface* picture() override { return picture_; }
  void send(const PixelRect& source, std::span<const PixelRect> covering) override {
    ++sends;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    const PixelRect& t = blocks_->target();
    for (const PixelRect& c : covering) {
      for (int y = c.y; y < c.y + c.h; ++y) {
        for (int x = c.x; x < c.x + c.w; ++x) {
          const int sx = blocks_->source_column(x - t.x);
          const int sy = blocks_->source_row(y - t.y);
          // Only what was sent reaches the server's copy of the picture.
          ASSERT_TRUE(sx >= source.x && sx < source.x + source.w && sy >= source.y &&
                      sy < source.y + source.h)
              << "window pixel " << x << "," << y << " reads a pixel not sent";
          const auto* from = static_cast<const uint8_t*>(picture_->pixels) + sy * picture_->pitch;
          auto* to = static_cast<uint8_t*>(screen->pixels) + y * screen->pitch;
          reinterpret_cast<uint32_t*>(to)[x] = reinterpret_cast<const uint32_t*>(from)[sx];
        }
      }
    }
  }
  void fill_black(std::span<const PixelRect> rects) override {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    for (const PixelRect& r : rects) {
      const SDL_Rect rect{r.x, r.y, r.w, r.h};
      if (r.w > 0 && r.h > 0) SDL_FillRect(screen, &rect, SDL_MapRGB(screen->format, 0, 0, 0));
    }
  }

  bool refuse = false;
  int plans = 0;
  int sends = 0;

 private:
  SDL_Window* window_;
  std::optional<NearestBlocks> blocks_;
  SDL_Surface* picture_ = nullptr;
};

// The window's own surface where the server does not scale; the fake server where it
// does.
class FakePixels final : public WindowPixels {
 public:
  FakePixels(SDL_Window* window, FakeServer* server) : window_(window), server_(server) {}
  SDL_Surface* surface() override { return SDL_GetWindowSurface(window_); }
  void send_all() override {}
  void send(const SDL_Rect* rects, int count) override {
    (void)rects;
    (void)count;
  }
  ServerScaler* server_scaler() override { return server_; }

 private:
  SDL_Window* window_;
  FakeServer* server_;
};

TEST(WindowSoftwarePresenter, TheServersScalingLeavesTheWholePictureInTheWindowToo) {
  DummyWindow window(960, 720);
  ASSERT_NE(window.get(), nullptr) << SDL_GetError();
  FakeServer server(window.get());
  std::unique_ptr<Presenter> presenter =
      make_software_presenter(std::make_unique<FakePixels>(window.get(), &server), false);

  pc::reset_machine();
  pc::bios_set_video_mode(0x13);
  pc::Machine& machine = pc::machine();
  std::mt19937 random(5);
  struct Turn {
    int step;
    int w;
    int h;
    bool refuse;
  };
  // Scaled by the server, here (a smooth step), the server again with bars, a size the
  // server refuses, and back.
  const Turn turns[] = {
      {12, 1000, 700, false}, {20, 1100, 720, false}, {30, 1280, 960, true}, {36, 960, 720, false}};
  for (int step = 0; step < 48; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    for (int i = 0; i < 40; ++i) {
      machine.vga_memory[random() % pc::kVisibleBytes] = static_cast<uint8_t>(random());
    }
    if (step == 8) {
      pc::Palette palette = machine.dac.palette();
      palette[machine.vga_memory[0]] = pc::DacEntry{63, 0, 9};
      machine.dac.load(palette);
    }
    if (step == 5 || step == 24) machine.video_mode = pc::kModeText;
    if (step == 6 || step == 26) machine.video_mode = pc::kModeGraphics;
    bool contents_unknown = step == 42;  // exposed
    for (const Turn& turn : turns) {
      if (turn.step != step) continue;
      server.refuse = turn.refuse;
      SDL_SetWindowSize(window.get(), turn.w, turn.h);
      contents_unknown = true;
    }
    SDL_PumpEvents();
    if (contents_unknown) {
      ASSERT_TRUE(scribble_over(window.get()));
      presenter->window_changed();
    }
    const int sends = server.sends;
    presenter->present(machine);
    ASSERT_EQ(first_difference(window.get(), machine), "");
    // The server scaled where it could: not at the smooth step's size, nor where it
    // refused.
    const bool on_server = step < 12 || (step >= 20 && step < 30) || step >= 36;
    EXPECT_EQ(server.sends > sends, on_server);
  }
  EXPECT_EQ(server.plans, 4) << "a plan for each size the server could scale, once";
}

}  // namespace
}  // namespace host
