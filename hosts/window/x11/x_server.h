#pragma once
// The X server as the window's X code speaks to it: the few requests it makes, on one
// connection of the game's own. XlibServer (xlib_server.h) sends them through Xlib; the
// tests' fake server answers them itself, so that what the code above it does (the
// shared image's waits, the RENDER trial, the clip, the bars) can be tested without one.
//
// Requests go out in order and are done in order; like Xlib's, most are only queued
// here and return at once. flush() sends what is queued; sync() waits until the
// server has done all of it, and heard all its errors.

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "hosts/window/letterbox.h"

namespace host {

using XResource = unsigned long;  // the server's id of a window, pixmap or picture

// An image of the window's 32-bit pixels in memory shared with the server (MIT-SHM).
struct SharedMemory {
  XResource id = 0;  // 0: none
  void* pixels = nullptr;
  int pitch = 0;
  uint32_t format = SDL_PIXELFORMAT_UNKNOWN;  // as SDL names it
};

class XServer {
 public:
  virtual ~XServer() = default;

  // The window, of the server's ids.
  virtual XResource window() const = 0;
  virtual void flush() = 0;
  virtual void sync() = 0;

  // Errors: from begin_trap() until end_trap(), the server's errors on this
  // connection are a "no"; trapped_error() says, after a round trip, whether there was
  // one since begin_trap().
  virtual void begin_trap() = 0;
  virtual bool trapped_error() = 0;
  virtual void end_trap() = 0;
  // Any error about `resource` (0: none) is the window gone (x_errors.h).
  virtual void window_gone_if_error_about(XResource resource) = 0;

  // MIT-SHM: a w x h image, or none (id 0) where the visual has no 32-bit pixels SDL
  // knows or the server cannot reach the memory (another machine's, a sandbox's).
  virtual SharedMemory attach_image(int w, int h) = 0;
  virtual void detach_image(const SharedMemory& image) = 0;
  // Puts (x, y, w, h) of the image at the same place of `drawable`; with `tell_when_read`
  // the server says when it has read the image (image_read).
  virtual void put_image(const SharedMemory& image, XResource drawable, int x, int y, int w, int h,
                         bool tell_when_read) = 0;
  // Whether the server has said it read the image since the last put that asked;
  // never waits. Takes the word out of the queue.
  virtual bool image_read(const SharedMemory& image) = 0;

  // RENDER, where can_render(): the window's picture, pixmaps of the window's depth and
  // pictures of them.
  virtual bool can_render() const = 0;
  virtual XResource create_pixmap(int w, int h) = 0;
  virtual void free_pixmap(XResource pixmap) = 0;
  virtual XResource create_picture(XResource drawable) = 0;
  virtual void free_picture(XResource picture) = 0;
  // `picture` sampled nearest, scaled from source_w x source_h to target_w x target_h.
  virtual void scale_nearest(XResource picture, int source_w, int source_h, int target_w,
                             int target_h) = 0;
  // Drawing into `picture` only inside `rects` from now on; or anywhere again.
  virtual void clip(XResource picture, std::span<const PixelRect> rects) = 0;
  virtual void unclip(XResource picture) = 0;
  // Copies w x h from (source_x, source_y) of `source`, as its transform samples it, to
  // (x, y) of `target`.
  virtual void composite(XResource source, XResource target, int source_x, int source_y, int x,
                         int y, int w, int h) = 0;
  virtual void fill_black(XResource picture, std::span<const PixelRect> rects) = 0;
  // The pixels of w x h of `drawable`, 0xRRGGBB row after row; false where the server
  // would not give them.
  virtual bool read_pixels(XResource drawable, int w, int h, std::vector<uint32_t>* rgb) = 0;
};

// The server's errors while something is tried are a "no", from here until the trap
// goes.
class XRequestTrap {
 public:
  explicit XRequestTrap(XServer& server) : server_(server) { server_.begin_trap(); }
  ~XRequestTrap() { server_.end_trap(); }
  XRequestTrap(const XRequestTrap&) = delete;
  XRequestTrap& operator=(const XRequestTrap&) = delete;
  // After a round trip: whether the server refused anything since the trap was set.
  bool caught() { return server_.trapped_error(); }

 private:
  XServer& server_;
};

}  // namespace host
