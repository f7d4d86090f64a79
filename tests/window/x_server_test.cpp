// The window's X code (the shared image, the RENDER scaler, the window's pixels) against
// a fake X server of the test's own, which answers the requests of x11/x_server.h as a
// slow server would: nothing is done until a round trip asks for it, an image is read
// only then, and what it draws into is the dummy video driver's window surface (the
// window as the screen shows it). After every present the window must hold exactly the
// whole picture, bars and all; the server must never find the memory of an image
// changed between its put and its reading; and a server that does not scale exactly as
// the window would is refused.
#include "hosts/window/x11/x_server.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "hosts/window/letterbox.h"
#include "hosts/window/pixel_layout.h"
#include "hosts/window/sharp_scaler.h"
#include "hosts/window/software_presenter.h"
#include "hosts/window/x11/x_window_pixels.h"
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

// How a server may fall short.
struct Flaws {
  // Samples one source column too far at this column of the scaled picture (-1: none).
  int skewed_column = -1;
};

class FakeXServer final : public XServer {
 public:
  FakeXServer(SDL_Window* window, Flaws flaws) : window_(window), flaws_(flaws) {}

  int images_changed_before_read = 0;  // puts whose memory changed before the server read it
  int window_composites = 0;           // RENDER's drawings into the window

  XResource window() const override { return kWindow; }
  void flush() override {}  // sent, and not done yet
  void sync() override { do_requests(); }
  void begin_trap() override {}
  bool trapped_error() override {
    do_requests();
    return false;
  }
  void end_trap() override { do_requests(); }
  void window_gone_if_error_about(XResource) override {}

  SharedMemory attach_image(int w, int h) override {
    const XResource id = next_id_++;
    Image& image = images_[id];
    image.w = w;
    image.h = h;
    image.pitch = 4 * w;
    image.memory.assign(static_cast<size_t>(image.pitch) * h, 0x5A);
    return SharedMemory{id, image.memory.data(), image.pitch, screen()->format->format};
  }
  void detach_image(const SharedMemory& memory) override {
    do_requests();
    images_.erase(memory.id);
  }
  void put_image(const SharedMemory& memory, XResource drawable, int x, int y, int w, int h,
                 bool tell_when_read) override {
    const XResource id = memory.id;
    // What the memory held when it was put: the server reads it later, and must find
    // the same.
    std::vector<uint32_t> held = rows_of(images_[id], x, y, w, h);
    requests_.push_back([this, id, drawable, x, y, w, h, tell_when_read, held] {
      const Image& image = images_.at(id);
      if (rows_of(image, x, y, w, h) != held) ++images_changed_before_read;
      for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
          store(drawable, x + column, y + row, held[static_cast<size_t>(row) * w + column]);
        }
      }
      if (tell_when_read) read_.push_back(id);
    });
  }
  bool image_read(const SharedMemory& memory) override {
    for (auto at = read_.begin(); at != read_.end(); ++at) {
      if (*at == memory.id) {
        read_.erase(at);
        return true;
      }
    }
    return false;
  }

  bool can_render() const override { return true; }
  XResource create_pixmap(int w, int h) override {
    const XResource id = next_id_++;
    pixmaps_[id] = Pixmap{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0x123456)};
    return id;
  }
  void free_pixmap(XResource pixmap) override {
    requests_.push_back([this, pixmap] { pixmaps_.erase(pixmap); });
  }
  XResource create_picture(XResource drawable) override {
    const XResource id = next_id_++;
    pictures_[id].drawable = drawable;
    return id;
  }
  void free_picture(XResource picture) override {
    requests_.push_back([this, picture] { pictures_.erase(picture); });
  }
  void scale_nearest(XResource picture, int source_w, int source_h, int target_w,
                     int target_h) override {
    requests_.push_back([=, this] {
      pictures_[picture].scale = Scale{source_w, source_h, target_w, target_h};
    });
  }
  void clip(XResource picture, std::span<const PixelRect> rects) override {
    std::vector<PixelRect> kept(rects.begin(), rects.end());
    requests_.push_back([this, picture, kept] { pictures_[picture].clip = kept; });
  }
  void unclip(XResource picture) override {
    requests_.push_back([this, picture] { pictures_[picture].clip.reset(); });
  }
  void composite(XResource source, XResource target, int source_x, int source_y, int x, int y,
                 int w, int h) override {
    requests_.push_back([=, this] {
      const Picture& from = pictures_.at(source);
      const Picture& to = pictures_.at(target);
      if (to.drawable == kWindow) ++window_composites;
      for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
          if (!inside_clip(to, x + column, y + row)) continue;
          store(to.drawable, x + column, y + row, sample(from, source_x + column, source_y + row));
        }
      }
    });
  }
  void fill_black(XResource picture, std::span<const PixelRect> rects) override {
    std::vector<PixelRect> kept(rects.begin(), rects.end());
    requests_.push_back([this, picture, kept] {
      const Picture& to = pictures_.at(picture);
      const uint32_t black = SDL_MapRGB(screen()->format, 0, 0, 0);
      for (const PixelRect& r : kept) {
        for (int y = r.y; y < r.y + r.h; ++y) {
          for (int x = r.x; x < r.x + r.w; ++x) {
            if (inside_clip(to, x, y)) store(to.drawable, x, y, black);
          }
        }
      }
    });
  }
  bool read_pixels(XResource drawable, int w, int h, std::vector<uint32_t>* pixels) override {
    do_requests();
    pixels->clear();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) pixels->push_back(load(drawable, x, y) & 0xFFFFFFu);
    }
    return true;
  }

 private:
  static constexpr XResource kWindow = 1;
  struct Image {
    int w = 0;
    int h = 0;
    int pitch = 0;
    std::vector<uint8_t> memory;
  };
  struct Pixmap {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;
  };
  struct Scale {
    int source_w;
    int source_h;
    int target_w;
    int target_h;
  };
  struct Picture {
    XResource drawable = 0;
    std::optional<Scale> scale;
    std::optional<std::vector<PixelRect>> clip;
  };

  SDL_Surface* screen() const { return SDL_GetWindowSurface(window_); }

  void do_requests() {
    std::vector<std::function<void()>> requests;
    requests.swap(requests_);
    for (const std::function<void()>& request : requests) request();
  }

  static std::vector<uint32_t> rows_of(const Image& image, int x, int y, int w, int h) {
    std::vector<uint32_t> pixels;
    for (int row = y; row < y + h; ++row) {
      const auto* from = reinterpret_cast<const uint32_t*>(image.memory.data() +
                                                           static_cast<size_t>(row) * image.pitch);
      pixels.insert(pixels.end(), from + x, from + x + w);
    }
    return pixels;
  }

  static bool inside_clip(const Picture& picture, int x, int y) {
    if (!picture.clip.has_value()) return true;
    for (const PixelRect& r : *picture.clip) {
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    }
    return false;
  }

  // Nearest neighbour at the destination pixel's centre, as RENDER samples it.
  uint32_t sample(const Picture& picture, int x, int y) const {
    int sx = x;
    int sy = y;
    if (picture.scale.has_value()) {
      const Scale& s = *picture.scale;
      sx = static_cast<int>((2LL * x + 1) * s.source_w / (2LL * s.target_w));
      sy = static_cast<int>((2LL * y + 1) * s.source_h / (2LL * s.target_h));
      if (x == flaws_.skewed_column) ++sx;
    }
    return load(picture.drawable, sx, sy);
  }

  uint32_t load(XResource drawable, int x, int y) const {
    if (drawable == kWindow) {
      SDL_Surface* s = screen();
      if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
      return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                               static_cast<size_t>(y) * s->pitch)[x];
    }
    const Pixmap& p = pixmaps_.at(drawable);
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return 0;
    return p.pixels[static_cast<size_t>(y) * p.w + x];
  }

  void store(XResource drawable, int x, int y, uint32_t pixel) {
    if (drawable == kWindow) {
      SDL_Surface* s = screen();
      if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                  static_cast<size_t>(y) * s->pitch)[x] = pixel;
      return;
    }
    Pixmap& p = pixmaps_.at(drawable);
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
    p.pixels[static_cast<size_t>(y) * p.w + x] = pixel;
  }

  SDL_Window* window_;
  Flaws flaws_;
  XResource next_id_ = 2;
  std::map<XResource, Image> images_;
  std::map<XResource, Pixmap> pixmaps_;
  std::map<XResource, Picture> pictures_;
  std::vector<std::function<void()>> requests_;
  std::vector<XResource> read_;  // images the server has said it read
};

// What the window must show: black, and the picture scaled whole into its rectangle.
std::string first_difference(SDL_Window* window, const pc::Machine& machine) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return "no surface";
  const int w = surface->w;
  const int h = surface->h;
  std::vector<uint32_t> expected(static_cast<size_t>(w) * h, SDL_MapRGB(surface->format, 0, 0, 0));
  PictureFit fit = fit_picture(w, h, false);
  pc::PaletteRgb colours;
  SharpScaler scaler;
  scaler.plan(fit, pc::kScreenWidth, pc::kScreenHeight);
  scaler.draw(machine.vga_memory.data(),
              colours.pixels(machine.dac, pixel_layout(*surface->format)),
              reinterpret_cast<uint8_t*>(expected.data()), w * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch);
    for (int x = 0; x < w; ++x) {
      if (row[x] != expected[static_cast<size_t>(y) * w + x]) {
        return std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(w) + "x" +
               std::to_string(h);
      }
    }
  }
  return "";
}

void scribble_over(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 100, 50));
}

struct PresentingRun {
  std::unique_ptr<Presenter> presenter;
  FakeXServer* server;  // the presenter's
};

PresentingRun present_through(SDL_Window* window, Flaws flaws) {
  auto server = std::make_unique<FakeXServer>(window, flaws);
  FakeXServer* kept = server.get();
  std::unique_ptr<WindowPixels> pixels = make_x_window_pixels(std::move(server), window);
  if (pixels == nullptr) return {nullptr, nullptr};
  return {make_software_presenter(std::move(pixels), false), kept};
}

// Stars here and there: the same places twice in a row, so that the second present
// draws where the first one's image may not have been read yet.
void twinkle(pc::Machine& machine, std::mt19937& random, std::vector<size_t>* places) {
  if (places->empty()) {
    for (int i = 0; i < 40; ++i) places->push_back(random() % pc::kVisibleBytes);
  } else {
    for (size_t at : *places) machine.vga_memory[at] = static_cast<uint8_t>(random());
    places->clear();
    return;
  }
  for (size_t at : *places) machine.vga_memory[at] = static_cast<uint8_t>(random());
}

TEST(WindowXServer, TheServersScalingShowsTheWholePictureAcrossAResizeAndNoImageIsChangedUnread) {
  DummyWindow window(1280, 960);  // 4 x 320 x 240: the server scales
  ASSERT_NE(window.get(), nullptr) << SDL_GetError();
  PresentingRun run = present_through(window.get(), Flaws{});
  ASSERT_NE(run.presenter, nullptr);

  pc::reset_machine();
  pc::bios_set_video_mode(0x13);
  pc::Machine& machine = pc::machine();
  std::mt19937 random(11);
  std::vector<size_t> places;
  for (int step = 0; step < 40; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    if (step == 20) {
      // 3 x, with bars left and right: black only if the last send's clip is gone.
      SDL_SetWindowSize(window.get(), 1280, 720);
      SDL_PumpEvents();
      scribble_over(window.get());
      run.presenter->window_changed();
    }
    // Two presents before the server gets to the first: the second must wait for the
    // first one's image to be read before it draws into it.
    twinkle(machine, random, &places);
    run.presenter->present(machine);
    twinkle(machine, random, &places);
    run.presenter->present(machine);
    run.server->sync();
    ASSERT_EQ(first_difference(window.get(), machine), "");
    ASSERT_EQ(run.server->images_changed_before_read, 0);
  }
  EXPECT_EQ(run.presenter->scaling(), "was scaled by the X server");
  EXPECT_GT(run.server->window_composites, 0);
}

TEST(WindowXServer, AServerThatScalesOnePixelOffIsRefusedByTheTrial) {
  DummyWindow window(960, 720);
  ASSERT_NE(window.get(), nullptr) << SDL_GetError();
  PresentingRun run = present_through(window.get(), Flaws{.skewed_column = 481});
  ASSERT_NE(run.presenter, nullptr);

  pc::reset_machine();
  pc::bios_set_video_mode(0x13);
  pc::Machine& machine = pc::machine();
  std::mt19937 random(3);
  std::vector<size_t> places;
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    twinkle(machine, random, &places);
    run.presenter->present(machine);
    run.server->sync();
    ASSERT_EQ(first_difference(window.get(), machine), "");
  }
  EXPECT_EQ(run.presenter->scaling(), "was scaled here");
  EXPECT_EQ(run.server->window_composites, 0);
}

}  // namespace
}  // namespace host
