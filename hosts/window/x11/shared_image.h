#pragma once
// An image of 32-bit pixels in memory shared with the X server (MIT-SHM), drawn in
// through an SDL surface and put on a drawable without waiting: the last put of a
// batch asks the server to say when it has read the memory, and the next draw looks
// for that word (normally already come: one read, no wait) before touching the
// pixels again. The server reads the memory when it gets to the put, not when it is
// sent: pixels drawn before then would reach the screen in the wrong picture.

#include <SDL.h>

#include "hosts/window/x11/x_server.h"

namespace host {

class SharedImage {
 public:
  explicit SharedImage(XServer& server) : server_(server) {}
  ~SharedImage() { release(); }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  // A new image w x h (the old one released); false where the server cannot have one
  // (XServer::attach_image).
  bool make(int w, int h);
  void release();

  // The pixels, once the server has read them since the last put; null with no image.
  SDL_Surface* surface();
  int width() const { return surface_ != nullptr ? surface_->w : 0; }
  int height() const { return surface_ != nullptr ? surface_->h : 0; }

  // Puts (x, y, w, h) of the image at the same place of `drawable`. `last` ends a
  // batch: the server is asked to say when it has read the image.
  void put(XResource drawable, int x, int y, int w, int h, bool last);

 private:
  void wait_until_read();

  XServer& server_;
  SharedMemory memory_;
  SDL_Surface* surface_ = nullptr;
  bool unread_ = false;  // a batch's word not yet seen
};

}  // namespace host
