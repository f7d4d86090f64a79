#include "hosts/window/x11/shared_image.h"

namespace host {

bool SharedImage::make(int w, int h) {
  release();
  memory_ = server_.attach_image(w, h);
  if (memory_.id == 0) return false;
  surface_ =
      SDL_CreateRGBSurfaceWithFormatFrom(memory_.pixels, w, h, 32, memory_.pitch, memory_.format);
  if (surface_ == nullptr) {
    release();
    return false;
  }
  return true;
}

void SharedImage::release() {
  if (memory_.id == 0) return;
  wait_until_read();
  SDL_FreeSurface(surface_);
  surface_ = nullptr;
  server_.detach_image(memory_);
  memory_ = SharedMemory{};
}

SDL_Surface* SharedImage::surface() {
  if (surface_ == nullptr) return nullptr;
  wait_until_read();
  return surface_;
}

void SharedImage::put(XResource drawable, int x, int y, int w, int h, bool last) {
  if (surface_ == nullptr) return;
  server_.put_image(memory_, drawable, x, y, w, h, last);
  if (last) unread_ = true;
}

// Normally the server's word is waiting in the socket and one read finds it; only a
// server still busy makes us wait.
void SharedImage::wait_until_read() {
  if (!unread_) return;
  if (!server_.image_read(memory_)) {
    server_.sync();  // every request before it done, the word among them
    while (server_.image_read(memory_)) {
    }
  }
  unread_ = false;
}

}  // namespace host
