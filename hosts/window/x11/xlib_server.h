#pragma once
// The X server through Xlib, on a connection of the game's own beside SDL's (whose
// events nobody else reads), for SDL's window on it.

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include <map>
#include <memory>
#include <optional>

#include "hosts/window/x11/x_errors.h"
#include "hosts/window/x11/x_server.h"

namespace host {

class XlibServer final : public XServer {
 public:
  // Null where the window is not on X, the server is not on this machine (memory is
  // shared only through its local socket: ":0", "unix:0"; over TCP a put would copy the
  // pixels anyway), or has no MIT-SHM.
  static std::unique_ptr<XlibServer> open(SDL_Window* window);
  XlibServer(Display* display, Window window, const XWindowAttributes& attributes);
  ~XlibServer() override;

  XResource window() const override { return window_; }
  void flush() override { XFlush(display_); }
  void sync() override { XSync(display_, False); }

  void begin_trap() override { trap_.emplace(display_); }
  bool trapped_error() override { return trap_.has_value() && trap_->caught(); }
  void end_trap() override { trap_.reset(); }
  void window_gone_if_error_about(XResource resource) override {
    host::window_gone_if_error_about(resource);
  }

  SharedMemory attach_image(int w, int h) override;
  void detach_image(const SharedMemory& image) override;
  void put_image(const SharedMemory& image, XResource drawable, int x, int y, int w, int h,
                 bool tell_when_read) override;
  bool image_read(const SharedMemory& image) override;

  bool can_render() const override { return format_ != nullptr; }
  XResource create_pixmap(int w, int h) override;
  void free_pixmap(XResource pixmap) override;
  XResource create_picture(XResource drawable) override;
  void free_picture(XResource picture) override;
  void scale_nearest(XResource picture, int source_w, int source_h, int target_w,
                     int target_h) override;
  void clip(XResource picture, std::span<const PixelRect> rects) override;
  void unclip(XResource picture) override;
  void composite(XResource source, XResource target, int source_x, int source_y, int x, int y,
                 int w, int h) override;
  void fill_black(XResource picture, std::span<const PixelRect> rects) override;
  bool read_pixels(XResource drawable, int w, int h, std::vector<uint32_t>* pixels) override;

 private:
  struct Attached {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
  };
  GC gc_for(XResource drawable);
  const std::vector<XRectangle>& x_rectangles(std::span<const PixelRect> rects);

  Display* display_;  // ours, not SDL's
  Window window_;
  Visual* visual_;
  int depth_;
  int completion_type_;
  XRenderPictFormat* format_ = nullptr;  // null: no RENDER for this window
  std::optional<XErrorTrap> trap_;
  std::map<XResource, std::unique_ptr<Attached>> images_;  // by segment
  std::map<XResource, GC> gcs_;                            // by drawable
  std::vector<XRectangle> rectangles_;
};

}  // namespace host
