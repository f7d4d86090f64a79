#pragma once
// An image of 32-bit pixels in memory shared with the X server (MIT-SHM), drawn in
// through an SDL surface and put on a drawable without waiting: the last put of a
// batch asks the server to say when it has read the memory, and the next draw looks
// for that word (normally already come: one read, no wait) before touching the
// pixels again.

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace host {

class SharedImage {
 public:
  // On `display`, for drawables of `visual` and `depth`.
  SharedImage(Display* display, Visual* visual, int depth);
  ~SharedImage() { release(); }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // A new image w x h (the old one released); false where the visual has no 32-bit
  // pixels SDL knows, or the server cannot reach the memory (another machine's, a
  // sandbox's).
  bool make(int w, int h);
  void release();

  // The pixels, once the server has read them since the last put; null with no image.
  SDL_Surface* surface();
  int width() const { return image_ != nullptr ? image_->width : 0; }
  int height() const { return image_ != nullptr ? image_->height : 0; }

  // Puts (x, y, w, h) of the image at the same place of `drawable`. `last` ends a
  // batch: the server is asked to say when it has read the image.
  void put(Drawable drawable, GC gc, int x, int y, int w, int h, bool last);

 private:
  void wait_until_read();

  Display* display_;
  Visual* visual_;
  int depth_;
  int completion_type_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  SDL_Surface* surface_ = nullptr;
  bool unread_ = false;  // a batch's completion not yet seen
};

}  // namespace host
