/*
 * Speaks to the X server on a second connection to the display SDL's window is on. open() turns
 * away windows whose server cannot share memory this way, and the constructor sets the window
 * watch that the destructor lifts before closing. Images are kept by segment id from attach_image
 * to detach_image, and the same id picks out the server's word in image_read. Pictures need the
 * format found at construction, so can_render() must be true before they are made. Most requests
 * are only queued; attaching, detaching, traps and read-back wait for the server.
 */
#include "hosts/window/x11/xlib_server.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace host {

namespace {

// The word that the server has read one segment: two images on one connection do
// not take each other's.
struct CompletionOf {
  // The extension's event numbers are given out by the server, so this is worked out per
  // connection (completion_type_), not a constant.
  int type;
  ShmSeg segment;
};

Bool is_completion_of(Display* display, XEvent* event, XPointer arg) {
  (void)display;
  // The type is compared first, since shmseg means something only in a completion event. Xlib
  // calls this while it walks its queue, so it must not call Xlib itself.
  const auto* wanted = reinterpret_cast<const CompletionOf*>(arg);
  return event->type == wanted->type &&
         reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == wanted->segment;
}

// RENDER's format for the window's visual, where the server has RENDER and the window
// is of 24-bit true colour; else null.
XRenderPictFormat* render_format(Display* display, const XWindowAttributes& attributes) {
  int event_base = 0;
  int error_base = 0;
  if (XRenderQueryExtension(display, &event_base, &error_base) == 0) return nullptr;
  if (attributes.depth != 24 || attributes.visual == nullptr ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
    return nullptr;
  }
  XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
  if (format == nullptr || format->type != PictTypeDirect) return nullptr;
  return format;
}

}  // namespace

std::unique_ptr<XlibServer> XlibServer::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  const char* name = DisplayString(info.info.x11.display);
  // The name must start with a colon or "unix:": ":0" passes, while "localhost:10.0" is refused
  // before a connection is opened.
  if (name == nullptr || (name[0] != ':' && SDL_strncmp(name, "unix:", 5) != 0)) return nullptr;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  XWindowAttributes attributes{};
  if (XShmQueryExtension(display) == 0 ||
      XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<XlibServer>(display, info.info.x11.window, attributes);
}

XlibServer::XlibServer(Display* display, Window window, const XWindowAttributes& attributes)
    : display_(display),
      window_(window),
      visual_(attributes.visual),
      depth_(attributes.depth),
      completion_type_(XShmGetEventBase(display) + ShmCompletion),
      format_(render_format(display, attributes)) {
  watch_window(display_, window_);
}

XlibServer::~XlibServer() {
  // The graphics contexts belong to this connection and are freed while it is open. The watch goes
  // next, so that nothing still points at a closed display.
  for (auto& [drawable, gc] : gcs_) XFreeGC(display_, gc);
  watch_window(nullptr, 0);
  XCloseDisplay(display_);
}

GC XlibServer::gc_for(XResource drawable) {
  // One context per drawable, made with default values at its first put and used again for later
  // ones; free_pixmap drops a pixmap's entry.
  auto [at, made] = gcs_.try_emplace(drawable, nullptr);
  if (made) at->second = XCreateGC(display_, drawable, 0, nullptr);
  return at->second;
}

// The result is the member buffer, overwritten by the next call: use it before converting another
// list.
const std::vector<XRectangle>& XlibServer::x_rectangles(std::span<const PixelRect> rects) {
  rectangles_.clear();
  for (const PixelRect& r : rects) {
    // Empty and negative sizes must go before the casts: a width of -1 would become 65535 as an
    // unsigned short.
    if (r.w <= 0 || r.h <= 0) continue;
    rectangles_.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                     static_cast<unsigned short>(r.w),
                                     static_cast<unsigned short>(r.h)});
  }
  return rectangles_;
}

SharedMemory XlibServer::attach_image(int w, int h) {
  // XShmPutImage finds the segment through the image (obdata): it stays where it is.
  auto attached = std::make_unique<Attached>();
  XShmSegmentInfo& shm = attached->segment;
  // Made without pixels, only to learn the layout: the row length and the masks decide the
  // segment's size and SDL's format below.
  XImage* image =
      XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm,
                      static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (image == nullptr) return {};
  const uint32_t format = SDL_MasksToPixelFormatEnum(
      image->bits_per_pixel, static_cast<uint32_t>(image->red_mask),
      static_cast<uint32_t>(image->green_mask), static_cast<uint32_t>(image->blue_mask), 0);
  // Stays -1 where the format does not fit, so that case and a failed shmget leave by the same
  // way. For 640 x 400 at 2560 bytes a row the segment is 1024000 bytes.
  shm.shmid = -1;
  if (image->bits_per_pixel == 32 && format != SDL_PIXELFORMAT_UNKNOWN) {
    shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
  }
  if (shm.shmid < 0) {
    XDestroyImage(image);
    return {};
  }
  shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  // Marked for removal at once: the segment goes when both sides have let it go,
  // however the program ends.
  shmctl(shm.shmid, IPC_RMID, nullptr);
  // shmat reports failure as -1, not null. Nothing is attached then, so the removal mark above has
  // already freed the segment.
  if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
    XDestroyImage(image);
    return {};
  }
  image->data = shm.shmaddr;
  // For the server's side only: it attaches the memory for reading, while we draw in it.
  shm.readOnly = True;
  // A server that cannot reach the segment refuses the attach with an error, which
  // Xlib's own handler would end the program for: it is trapped here, and the caller
  // goes another way.
  bool refused = false;
  {
    XErrorTrap trap(display_);
    XShmAttach(display_, &shm);
    refused = trap.caught();  // attached before the first put; one round trip an image
  }
  if (refused) {
    shmdt(shm.shmaddr);
    // The memory is unmapped by now, so the image must not keep a pointer into it when it is
    // destroyed.
    image->data = nullptr;
    XDestroyImage(image);
    return {};
  }
  attached->image = image;
  // XShmAttach fills in shmseg, so the id can be read only after it.
  const XResource id = shm.shmseg;
  images_[id] = std::move(attached);
  return SharedMemory{id, image->data, image->bytes_per_line, format};
}

void XlibServer::detach_image(const SharedMemory& memory) {
  // An unknown id, such as one already detached, is ignored.
  auto at = images_.find(memory.id);
  if (at == images_.end()) return;
  Attached& attached = *at->second;
  XShmDetach(display_, &attached.segment);
  XSync(display_, False);  // detached before the memory goes
  shmdt(attached.segment.shmaddr);
  attached.image->data = nullptr;
  XDestroyImage(attached.image);
  images_.erase(at);
}

void XlibServer::put_image(const SharedMemory& memory, XResource drawable, int x, int y, int w,
                           int h, bool tell_when_read) {
  auto at = images_.find(memory.id);
  if (at == images_.end()) return;
  XShmPutImage(display_, drawable, gc_for(drawable), at->second->image, x, y, x, y,
               static_cast<unsigned>(w), static_cast<unsigned>(h), tell_when_read);
}

bool XlibServer::image_read(const SharedMemory& memory) {
  CompletionOf wanted{completion_type_, static_cast<ShmSeg>(memory.id)};
  // XCheckIfEvent never blocks. It takes out the one matching event and leaves the others queued,
  // so another image's word stays there for its own call.
  XEvent event;
  return XCheckIfEvent(display_, &event, is_completion_of, reinterpret_cast<XPointer>(&wanted)) !=
         0;
}

XResource XlibServer::create_pixmap(int w, int h) {
  return XCreatePixmap(display_, window_, static_cast<unsigned>(w), static_cast<unsigned>(h),
                       static_cast<unsigned>(depth_));
}

void XlibServer::free_pixmap(XResource pixmap) {
  // The context goes with its pixmap: a stale entry would be found again if a later drawable were
  // given the same id.
  if (auto at = gcs_.find(pixmap); at != gcs_.end()) {
    XFreeGC(display_, at->second);
    gcs_.erase(at);
  }
  XFreePixmap(display_, pixmap);
}

XResource XlibServer::create_picture(XResource drawable) {
  return XRenderCreatePicture(display_, drawable, format_, 0, nullptr);
}

void XlibServer::free_picture(XResource picture) { XRenderFreePicture(display_, picture); }

// Both target sizes must be above zero, as they divide. From 320 to 960 wide the factor is 1/3:
// target pixel 4 has its centre at 4.5, which lands at 1.5, in source pixel 1.
void XlibServer::scale_nearest(XResource picture, int source_w, int source_h, int target_w,
                               int target_h) {
  // Destination pixel centre -> source position: the picture's size over the target's,
  // as nearest neighbour samples it.
  XTransform scale{{{XDoubleToFixed(static_cast<double>(source_w) / target_w), 0, 0},
                    {0, XDoubleToFixed(static_cast<double>(source_h) / target_h), 0},
                    {0, 0, XDoubleToFixed(1)}}};
  XRenderSetPictureTransform(display_, picture, &scale);
  XRenderSetPictureFilter(display_, picture, FilterNearest, nullptr, 0);
}

void XlibServer::clip(XResource picture, std::span<const PixelRect> rects) {
  // An empty list still goes to the server and shuts out all drawing; unclip() is what allows it
  // everywhere again.
  const std::vector<XRectangle>& rectangles = x_rectangles(rects);
  XRenderSetPictureClipRectangles(display_, picture, 0, 0, rectangles.data(),
                                  static_cast<int>(rectangles.size()));
}

void XlibServer::unclip(XResource picture) {
  XRenderPictureAttributes attributes{};
  attributes.clip_mask = None;
  XRenderChangePicture(display_, picture, CPClipMask, &attributes);
}

void XlibServer::composite(XResource source, XResource target, int source_x, int source_y, int x,
                           int y, int w, int h) {
  // PictOpSrc replaces the target's pixels instead of blending. With no mask, the two zeros after
  // the source position have no effect.
  XRenderComposite(display_, PictOpSrc, source, None, target, source_x, source_y, 0, 0, x, y,
                   static_cast<unsigned>(w), static_cast<unsigned>(h));
}

void XlibServer::fill_black(XResource picture, std::span<const PixelRect> rects) {
  const std::vector<XRectangle>& rectangles = x_rectangles(rects);
  if (rectangles.empty()) return;
  // Channels are 16 bits wide, so 0xFFFF is full alpha: opaque black.
  const XRenderColor black{0, 0, 0, 0xFFFF};
  XRenderFillRectangles(display_, PictOpSrc, picture, &black, rectangles.data(),
                        static_cast<int>(rectangles.size()));
}

bool XlibServer::read_pixels(XResource drawable, int w, int h, std::vector<uint32_t>* pixels) {
  XImage* got = XGetImage(display_, drawable, 0, 0, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap);
  // A refusal also reaches the error handler, so a trap must be set for it to be a plain false.
  if (got == nullptr) return false;
  pixels->resize(static_cast<size_t>(w) * h);
  // Read straight where the image is of this machine's 32-bit words, as from a server
  // on this machine; else pixel by pixel through Xlib.
  const bool words = got->bits_per_pixel == 32 &&
                     got->byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst);
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by bytes_per_line, which may be longer than the w pixels it holds; the
    // output has no such padding.
    const char* row = got->data + static_cast<size_t>(y) * got->bytes_per_line;
    uint32_t* to = pixels->data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint32_t pixel = 0;
      if (words) {
        std::memcpy(&pixel, row + 4 * static_cast<size_t>(x), sizeof pixel);
      } else {
        pixel = static_cast<uint32_t>(XGetPixel(got, x, y));
      }
      // Drops the byte above the colour, whose content is not part of the result: 0xFF123456
      // becomes 0x123456.
      to[x] = pixel & 0xFFFFFFu;
    }
  }
  XDestroyImage(got);
  return true;
}

}  // namespace host
