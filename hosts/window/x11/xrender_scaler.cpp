#include "hosts/window/x11/xrender_scaler.h"

#include <cstdint>
#include <vector>

#include "hosts/window/x11/shared_image.h"

namespace host {

namespace {

// The pattern the trial scales: every source pixel a colour of its own, which names
// the pixel.
uint32_t trial_colour(int x, int y) {
  return static_cast<uint32_t>(y) << 9 | static_cast<uint32_t>(x);
}

class XRenderScaler final : public ServerScaler {
 public:
  XRenderScaler(XServer& server, SDL_Window* window)
      : server_(server), window_(window), image_(server) {
    window_picture_ = server_.create_picture(server_.window());
    server_.window_gone_if_error_about(window_picture_);
  }

  ~XRenderScaler() override {
    release();
    server_.window_gone_if_error_about(0);
    server_.free_picture(window_picture_);
  }

  void window_size(int* w, int* h) override { SDL_GetWindowSize(window_, w, h); }

  bool plan(const NearestBlocks& blocks, int source_w, int source_h) override {
    release();
    target_ = blocks.target();
    if (!image_.make(source_w, source_h)) return false;
    {
      XRequestTrap trap(server_);
      pixmap_ = server_.create_pixmap(source_w, source_h);
      source_ = server_.create_picture(pixmap_);
      server_.scale_nearest(source_, source_w, source_h, target_.w, target_.h);
      const bool exact = !trap.caught() && draws_exactly(blocks, source_w, source_h);
      planned_ = exact && !trap.caught();
      // What was made of a refused plan goes under the trap still: freeing what the
      // server never made is one more refusal.
      if (!planned_) release();
    }
    return planned_;
  }

  SDL_Surface* picture() override { return planned_ ? image_.surface() : nullptr; }

  void send(const PixelRect& source, std::span<const PixelRect> covering) override {
    if (planned_ && source.w > 0 && source.h > 0 && !covering.empty()) {
      image_.put(pixmap_, source.x, source.y, source.w, source.h, true);
      // The window is drawn through a clip of the stretches alone: the server's work
      // is the size of what changed, not of the rectangle around it.
      PixelRect around;
      for (const PixelRect& c : covering) around = bounding_box(around, c);
      server_.clip(window_picture_, covering);
      clipped_ = true;
      composite(window_picture_, around, around.x, around.y);
    }
    server_.flush();
  }

  void fill_black(std::span<const PixelRect> rects) override {
    bool any = false;
    for (const PixelRect& r : rects) any = any || (r.w > 0 && r.h > 0);
    if (!any) return;
    // The last send's clip would keep the black inside what changed then.
    if (clipped_) server_.unclip(window_picture_);
    clipped_ = false;
    server_.fill_black(window_picture_, rects);
  }

 private:
  // The window's rectangle `covering`, scaled from the picture, at (x, y) of `to`.
  void composite(XResource to, const PixelRect& covering, int x, int y) {
    if (covering.w <= 0 || covering.h <= 0) return;
    server_.composite(source_, to, covering.x - target_.x, covering.y - target_.y, x, y, covering.w,
                      covering.h);
  }

  // Scales a picture of pixels that each name themselves into a pixmap the target's
  // size, in pieces as presents send them (the corner pixel alone, odd places), and
  // reads it back: every pixel must be the one `blocks` says. Servers round their
  // sampling each their own way, on the processor or the GPU.
  bool draws_exactly(const NearestBlocks& blocks, int source_w, int source_h) {
    SDL_Surface* surface = image_.surface();
    if (surface == nullptr) return false;
    for (int y = 0; y < source_h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                              static_cast<size_t>(y) * surface->pitch);
      for (int x = 0; x < source_w; ++x) row[x] = trial_colour(x, y);
    }
    image_.put(pixmap_, 0, 0, source_w, source_h, true);
    const XResource trial = server_.create_pixmap(target_.w, target_.h);
    const XResource trial_picture = server_.create_picture(trial);
    const int xs[] = {0, 1, source_w / 2 + 1, source_w};
    const int ys[] = {0, 1, source_h / 2 + 1, source_h};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const PixelRect piece{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        const PixelRect covering = blocks.covering(piece);
        composite(trial_picture, covering, covering.x - target_.x, covering.y - target_.y);
      }
    }
    bool same = server_.read_pixels(trial, target_.w, target_.h, &read_back_);
    for (int y = 0; same && y < target_.h; ++y) {
      const uint32_t* row = read_back_.data() + static_cast<size_t>(y) * target_.w;
      for (int x = 0; same && x < target_.w; ++x) {
        same = row[x] == trial_colour(blocks.source_column(x), blocks.source_row(y));
      }
    }
    server_.free_picture(trial_picture);
    server_.free_pixmap(trial);
    return same;
  }

  void release() {
    image_.release();
    if (source_ != 0) server_.free_picture(source_);
    if (pixmap_ != 0) server_.free_pixmap(pixmap_);
    source_ = 0;
    pixmap_ = 0;
    planned_ = false;
  }

  XServer& server_;
  SDL_Window* window_;
  SharedImage image_;
  XResource window_picture_ = 0;
  XResource pixmap_ = 0;
  XResource source_ = 0;
  PixelRect target_;
  bool planned_ = false;
  bool clipped_ = false;  // the window's picture draws only inside the last send's runs
  std::vector<uint32_t> read_back_;
};

}  // namespace

std::unique_ptr<ServerScaler> make_xrender_scaler(XServer& server, SDL_Window* window) {
  if (!server.can_render()) return nullptr;
  return std::make_unique<XRenderScaler>(server, window);
}

}  // namespace host
