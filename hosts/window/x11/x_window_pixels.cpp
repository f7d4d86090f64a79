#include "hosts/window/x11/x_window_pixels.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "hosts/window/x11/shared_image.h"
#include "hosts/window/x11/x_errors.h"
#include "hosts/window/x11/xrender_scaler.h"

namespace host {

namespace {

class XShmWindowPixels final : public WindowPixels {
 public:
  XShmWindowPixels(SDL_Window* window, Display* display, Window x_window,
                   const XWindowAttributes& attributes)
      : window_(window),
        display_(display),
        x_window_(x_window),
        image_(display, attributes.visual, attributes.depth) {
    gc_ = XCreateGC(display_, x_window_, 0, nullptr);
    watch_window(display_, x_window_);
    server_scaler_ = make_xrender_scaler(display_, window_, x_window_, attributes);
  }

  ~XShmWindowPixels() override {
    server_scaler_.reset();
    image_.release();
    XFreeGC(display_, gc_);
    watch_window(nullptr, 0);
    XCloseDisplay(display_);
  }

  SDL_Surface* surface() override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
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
      image_.put(x_window_, gc_, r.x, r.y, r.w, r.h, i == count - 1);
    }
    XFlush(display_);
  }

  ServerScaler* server_scaler() override { return server_scaler_.get(); }

  // Whether an image of the window's visual can be drawn in as 32-bit pixels.
  bool usable() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 && h > 0 && image_.make(w, h);
  }

 private:
  SDL_Window* window_;
  Display* display_;  // ours, not SDL's
  Window x_window_;
  GC gc_;
  SharedImage image_;
  std::unique_ptr<ServerScaler> server_scaler_;  // null where the server has no RENDER
};

}  // namespace

std::unique_ptr<WindowPixels> make_x_window_pixels(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  // Memory is shared only with a server on this machine, reached through its local
  // socket (":0", "unix:0"); over TCP the put would copy the pixels anyway.
  const char* name = DisplayString(info.info.x11.display);
  if (name == nullptr || (name[0] != ':' && SDL_strncmp(name, "unix:", 5) != 0)) return nullptr;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  if (XShmQueryExtension(display) == 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  auto pixels =
      std::make_unique<XShmWindowPixels>(window, display, info.info.x11.window, attributes);
  if (!pixels->usable()) return nullptr;
  return pixels;
}

}  // namespace host
