#include "hosts/window/window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "hosts/window/display_loss.h"

namespace host {

namespace {

bool g_attach_failed = false;

int note_attach_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  g_attach_failed = true;
  return 0;
}

// SDL's window surface: SDL_UpdateWindowSurface(Rects) sends and, on X, waits.
class SdlWindowPixels final : public WindowPixels {
 public:
  explicit SdlWindowPixels(SDL_Window* window) : window_(window) {}
  SDL_Surface* surface() override { return SDL_GetWindowSurface(window_); }
  void send_all() override { SDL_UpdateWindowSurface(window_); }
  void send(const SDL_Rect* rects, int count) override {
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
  }

 private:
  SDL_Window* window_;
};

// The window's pixels in an image shared with the X server, sent on a connection of
// our own without waiting.
class XShmWindowPixels final : public WindowPixels {
 public:
  XShmWindowPixels(SDL_Window* window, Display* display, Window x_window)
      : window_(window), display_(display), x_window_(x_window) {
    completion_type_ = XShmGetEventBase(display_) + ShmCompletion;
    gc_ = XCreateGC(display_, x_window_, 0, nullptr);
    end_run_when_window_is_gone(display_, x_window_);
  }

  ~XShmWindowPixels() override {
    release_image();
    XFreeGC(display_, gc_);
    end_run_when_window_is_gone(nullptr, 0);
    XCloseDisplay(display_);
  }

  SDL_Surface* surface() override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (image_ == nullptr || w != image_->width || h != image_->height) {
      release_image();
      if (w <= 0 || h <= 0 || !make_image(w, h)) return nullptr;
    }
    wait_until_read();
    return surface_;
  }

  void send_all() override {
    SDL_Rect all{0, 0, image_->width, image_->height};
    send(&all, 1);
  }

  void send(const SDL_Rect* rects, int count) override {
    if (image_ == nullptr || count <= 0) return;
    for (int i = 0; i < count; ++i) {
      const SDL_Rect& r = rects[i];
      XShmPutImage(display_, x_window_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                   static_cast<unsigned>(r.h), i == count - 1);
    }
    unread_ = true;
    XFlush(display_);
  }

  // Whether an image of the window's visual can be drawn in as 32-bit pixels.
  bool usable() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 && h > 0 && make_image(w, h);
  }

 private:
  bool make_image(int w, int h) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, x_window_, &attributes) == 0) return false;
    image_ = XShmCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &shm_, static_cast<unsigned>(w),
                             static_cast<unsigned>(h));
    if (image_ == nullptr) return false;
    uint32_t format = SDL_MasksToPixelFormatEnum(
        image_->bits_per_pixel, static_cast<uint32_t>(image_->red_mask),
        static_cast<uint32_t>(image_->green_mask), static_cast<uint32_t>(image_->blue_mask), 0);
    shm_.shmid = -1;
    if (image_->bits_per_pixel == 32 && format != SDL_PIXELFORMAT_UNKNOWN) {
      shm_.shmid =
          shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
    }
    if (shm_.shmid < 0) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
    shm_.shmaddr = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes when both sides have let it go,
    // however the program ends.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (shm_.shmaddr == reinterpret_cast<char*>(-1)) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
    image_->data = shm_.shmaddr;
    shm_.readOnly = True;
    // A server that cannot reach the segment (another machine's, or a sandbox's)
    // refuses the attach with an error, which Xlib's own handler would end the program
    // for: it is caught here, and SDL's way used instead.
    g_attach_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_attach_error);
    XShmAttach(display_, &shm_);
    XSync(display_, False);  // attached before the first put; once per image
    XSetErrorHandler(previous);
    if (g_attach_failed) {
      shmdt(shm_.shmaddr);
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
    surface_ =
        SDL_CreateRGBSurfaceWithFormatFrom(image_->data, w, h, 32, image_->bytes_per_line, format);
    if (surface_ == nullptr) {
      release_image();
      return false;
    }
    return true;
  }

  void release_image() {
    if (image_ == nullptr) return;
    wait_until_read();
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    XShmDetach(display_, &shm_);
    XSync(display_, False);  // detached before the memory goes
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }

  // The server has read the image since the last put: normally its word is waiting
  // in the socket and one read finds it; only a server still busy makes us wait.
  void wait_until_read() {
    if (!unread_) return;
    XEvent event;
    if (XCheckTypedEvent(display_, completion_type_, &event) == 0) {
      XSync(display_, False);  // every request before it done, the completion among them
      while (XCheckTypedEvent(display_, completion_type_, &event) != 0) {
      }
    }
    unread_ = false;
  }

  SDL_Window* window_;
  Display* display_;  // ours, not SDL's
  Window x_window_;
  GC gc_;
  int completion_type_ = 0;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  SDL_Surface* surface_ = nullptr;
  bool unread_ = false;  // a put's completion not yet seen
};

std::unique_ptr<WindowPixels> make_x11_pixels(SDL_Window* window) {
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
  auto pixels = std::make_unique<XShmWindowPixels>(window, display, info.info.x11.window);
  if (!pixels->usable()) return nullptr;
  return pixels;
}

}  // namespace

std::unique_ptr<WindowPixels> make_window_pixels(SDL_Window* window) {
  if (std::unique_ptr<WindowPixels> x11 = make_x11_pixels(window)) return x11;
  if (SDL_GetWindowSurface(window) == nullptr) return nullptr;
  return std::make_unique<SdlWindowPixels>(window);
}

}  // namespace host
