#include "hosts/window/x11/shared_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "hosts/window/x11/x_errors.h"

namespace host {

namespace {

// The word that the server has read one segment: two images on one connection do
// not take each other's.
struct CompletionOf {
  int type;
  ShmSeg segment;
};

Bool is_completion_of(Display* display, XEvent* event, XPointer arg) {
  (void)display;
  const auto* wanted = reinterpret_cast<const CompletionOf*>(arg);
  return event->type == wanted->type &&
         reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == wanted->segment;
}

}  // namespace

SharedImage::SharedImage(Display* display, Visual* visual, int depth)
    : display_(display),
      visual_(visual),
      depth_(depth),
      completion_type_(XShmGetEventBase(display) + ShmCompletion) {}

bool SharedImage::make(int w, int h) {
  release();
  image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                           &shm_, static_cast<unsigned>(w), static_cast<unsigned>(h));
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
  // A server that cannot reach the segment refuses the attach with an error, which
  // Xlib's own handler would end the program for: it is trapped here, and the caller
  // goes another way.
  bool attached = false;
  {
    XErrorTrap trap(display_);
    XShmAttach(display_, &shm_);
    attached = !trap.caught();  // attached before the first put; one round trip an image
  }
  if (!attached) {
    shmdt(shm_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  surface_ =
      SDL_CreateRGBSurfaceWithFormatFrom(image_->data, w, h, 32, image_->bytes_per_line, format);
  if (surface_ == nullptr) {
    release();
    return false;
  }
  return true;
}

void SharedImage::release() {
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

SDL_Surface* SharedImage::surface() {
  if (image_ == nullptr) return nullptr;
  wait_until_read();
  return surface_;
}

void SharedImage::put(Drawable drawable, GC gc, int x, int y, int w, int h, bool last) {
  if (image_ == nullptr) return;
  XShmPutImage(display_, drawable, gc, image_, x, y, x, y, static_cast<unsigned>(w),
               static_cast<unsigned>(h), last);
  if (last) unread_ = true;
}

// Normally the server's word is waiting in the socket and one read finds it; only a
// server still busy makes us wait.
void SharedImage::wait_until_read() {
  if (!unread_) return;
  CompletionOf wanted{completion_type_, shm_.shmseg};
  XEvent event;
  auto arg = reinterpret_cast<XPointer>(&wanted);
  if (XCheckIfEvent(display_, &event, is_completion_of, arg) == 0) {
    XSync(display_, False);  // every request before it done, the completion among them
    while (XCheckIfEvent(display_, &event, is_completion_of, arg) != 0) {
    }
  }
  unread_ = false;
}

}  // namespace host
