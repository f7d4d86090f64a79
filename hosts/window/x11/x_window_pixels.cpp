/*
 * Gives the caller a shared image as big as the window to draw in, and puts the drawn rectangles
 * on the window over the server's connection. surface() fits the image to the window and waits for
 * the server's last read, so it comes before drawing; send() follows.
 */
#include "hosts/window/x11/x_window_pixels.h"

#include "hosts/window/x11/shared_image.h"
#include "hosts/window/x11/xlib_server.h"
#include "hosts/window/x11/xrender_scaler.h"

namespace host {

namespace {

class XWindowPixels final : public WindowPixels {
 public:
  XWindowPixels(std::unique_ptr<XServer> server, SDL_Window* window)
      : server_(std::move(server)), window_(window), image_(*server_) {
    server_scaler_ = make_xrender_scaler(*server_, window_);
  }

  // Releasing the image detaches it through server_, so this must happen while the connection is
  // still open.
  ~XWindowPixels() override {
    server_scaler_.reset();
    image_.release();
  }

  SDL_Surface* surface() override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // With no image both sizes are 0, so the first call after a failed make tries again.
    if (w != image_.width() || h != image_.height()) {
      image_.release();
      if (w <= 0 || h <= 0 || !image_.make(w, h)) return nullptr;
    }
    return image_.surface();
  }

  void send_all() override {
    SDL_Rect all{0, 0, image_.width(), image_.height()};
    send(&all, 1);
  }

  void send(const SDL_Rect* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = rects[i];
      // Only the last put asks for the server's word; a count of 0 puts nothing and just flushes.
      image_.put(server_->window(), r.x, r.y, r.w, r.h, i == count - 1);
    }
    server_->flush();
  }

  ServerScaler* server_scaler() override { return server_scaler_.get(); }

  // Whether an image of the window's visual can be drawn in as 32-bit pixels.
  bool usable() {
    // The image made here is kept, and surface() uses it again while the size stays the same.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 && h > 0 && image_.make(w, h);
  }

 private:
  std::unique_ptr<XServer> server_;  // first made, last gone
  SDL_Window* window_;
  SharedImage image_;
  std::unique_ptr<ServerScaler> server_scaler_;  // null where the server has no RENDER
};

}  // namespace

std::unique_ptr<WindowPixels> make_x_window_pixels(std::unique_ptr<XServer> server,
                                                   SDL_Window* window) {
  auto pixels = std::make_unique<XWindowPixels>(std::move(server), window);
  if (!pixels->usable()) return nullptr;
  return pixels;
}

std::unique_ptr<WindowPixels> make_x_window_pixels(SDL_Window* window) {
  std::unique_ptr<XlibServer> server = XlibServer::open(window);
  if (server == nullptr) return nullptr;
  return make_x_window_pixels(std::move(server), window);
}

}  // namespace host
