#include "hosts/window/x11/xrender_scaler.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hosts/window/x11/shared_image.h"
#include "hosts/window/x11/x_errors.h"

namespace host {

namespace {

// The pattern the trial scales: every source pixel a colour of its own, which names
// the pixel.
uint32_t trial_colour(int x, int y) {
  return static_cast<uint32_t>(y) << 9 | static_cast<uint32_t>(x);
}

class XRenderScaler final : public ServerScaler {
 public:
  XRenderScaler(Display* display, SDL_Window* window, Window x_window,
                const XWindowAttributes& attributes, XRenderPictFormat* format)
      : display_(display),
        window_(window),
        x_window_(x_window),
        depth_(attributes.depth),
        format_(format),
        image_(display, attributes.visual, attributes.depth) {
    window_picture_ = XRenderCreatePicture(display_, x_window_, format_, 0, nullptr);
    window_gone_if_error_about(window_picture_);
  }

  ~XRenderScaler() override {
    release();
    window_gone_if_error_about(0);
    XRenderFreePicture(display_, window_picture_);
  }

  void window_size(int* w, int* h) override { SDL_GetWindowSize(window_, w, h); }

  bool plan(const NearestBlocks& blocks, int source_w, int source_h) override {
    release();
    target_ = blocks.target();
    if (!image_.make(source_w, source_h)) return false;
    {
      XErrorTrap trap(display_);
      pixmap_ = XCreatePixmap(display_, x_window_, static_cast<unsigned>(source_w),
                              static_cast<unsigned>(source_h), static_cast<unsigned>(depth_));
      gc_ = XCreateGC(display_, pixmap_, 0, nullptr);
      source_ = XRenderCreatePicture(display_, pixmap_, format_, 0, nullptr);
      // Destination pixel centre -> source position: the picture's size over the
      // target's, as nearest neighbour samples it.
      XTransform scale{{{XDoubleToFixed(static_cast<double>(source_w) / target_.w), 0, 0},
                        {0, XDoubleToFixed(static_cast<double>(source_h) / target_.h), 0},
                        {0, 0, XDoubleToFixed(1)}}};
      XRenderSetPictureTransform(display_, source_, &scale);
      XRenderSetPictureFilter(display_, source_, FilterNearest, nullptr, 0);
      const bool exact = !trap.caught() && draws_exactly(blocks, source_w, source_h);
      planned_ = exact && !trap.caught();
      // What was made of a refused plan goes under the trap still: freeing what the
      // server never made is one more refusal.
      if (!planned_) release();
    }
    return planned_;
  }

  SDL_Surface* picture() override { return planned_ ? image_.surface() : nullptr; }

  void send(const PixelRect& source, std::span<const PixelRect> covering) override {
    if (planned_ && source.w > 0 && source.h > 0 && !covering.empty()) {
      image_.put(pixmap_, gc_, source.x, source.y, source.w, source.h, true);
      // The window is drawn through a clip of the stretches alone: the server's work
      // is the size of what changed, not of the rectangle around it.
      PixelRect around;
      rectangles_.clear();
      for (const PixelRect& c : covering) {
        if (c.w <= 0 || c.h <= 0) continue;
        rectangles_.push_back(x_rectangle(c));
        around = bounding_box(around, c);
      }
      XRenderSetPictureClipRectangles(display_, window_picture_, 0, 0, rectangles_.data(),
                                      static_cast<int>(rectangles_.size()));
      clipped_ = true;
      composite(window_picture_, around, around.x, around.y);
    }
    XFlush(display_);
  }

  void fill_black(std::span<const PixelRect> rects) override {
    rectangles_.clear();
    for (const PixelRect& r : rects) {
      if (r.w > 0 && r.h > 0) rectangles_.push_back(x_rectangle(r));
    }
    if (rectangles_.empty()) return;
    unclip();
    const XRenderColor black{0, 0, 0, 0xFFFF};
    XRenderFillRectangles(display_, PictOpSrc, window_picture_, &black, rectangles_.data(),
                          static_cast<int>(rectangles_.size()));
  }

 private:
  static XRectangle x_rectangle(const PixelRect& r) {
    return XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                      static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)};
  }

  void unclip() {
    if (!clipped_) return;
    XRenderPictureAttributes attributes{};
    attributes.clip_mask = None;
    XRenderChangePicture(display_, window_picture_, CPClipMask, &attributes);
    clipped_ = false;
  }

  // The window's rectangle `covering`, scaled from the picture, at (x, y) of `to`.
  void composite(Picture to, const PixelRect& covering, int x, int y) {
    if (covering.w <= 0 || covering.h <= 0) return;
    XRenderComposite(display_, PictOpSrc, source_, None, to, covering.x - target_.x,
                     covering.y - target_.y, 0, 0, x, y, static_cast<unsigned>(covering.w),
                     static_cast<unsigned>(covering.h));
  }

  // Scales a picture of pixels that each name themselves into a pixmap the target's
  // size, in pieces as presents send them (the corner pixel alone, odd places), and
  // reads it back: every pixel must be the one `blocks` says. Servers round their
  // sampling each their own way, on the processor or the GPU.
  bool draws_exactly(const NearestBlocks& blocks, int source_w, int source_h) {
    SDL_Surface* surface = image_.surface();
    if (surface == nullptr) return false;
    for (int y = 0; y < source_h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                              static_cast<size_t>(y) * surface->pitch);
      for (int x = 0; x < source_w; ++x) row[x] = trial_colour(x, y);
    }
    image_.put(pixmap_, gc_, 0, 0, source_w, source_h, true);
    const Pixmap trial =
        XCreatePixmap(display_, x_window_, static_cast<unsigned>(target_.w),
                      static_cast<unsigned>(target_.h), static_cast<unsigned>(depth_));
    const Picture trial_picture = XRenderCreatePicture(display_, trial, format_, 0, nullptr);
    const int xs[] = {0, 1, source_w / 2 + 1, source_w};
    const int ys[] = {0, 1, source_h / 2 + 1, source_h};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const PixelRect piece{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        const PixelRect covering = blocks.covering(piece);
        composite(trial_picture, covering, covering.x - target_.x, covering.y - target_.y);
      }
    }
    XImage* got = XGetImage(display_, trial, 0, 0, static_cast<unsigned>(target_.w),
                            static_cast<unsigned>(target_.h), AllPlanes, ZPixmap);
    bool same = got != nullptr;
    // Read straight where the image is of this machine's 32-bit words, as from a server
    // on this machine; else pixel by pixel through Xlib.
    const bool words = got != nullptr && got->bits_per_pixel == 32 &&
                       got->byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst);
    for (int y = 0; same && y < target_.h; ++y) {
      const char* row = words ? got->data + static_cast<size_t>(y) * got->bytes_per_line : nullptr;
      for (int x = 0; same && x < target_.w; ++x) {
        uint32_t pixel = 0;
        if (words) {
          std::memcpy(&pixel, row + 4 * static_cast<size_t>(x), sizeof pixel);
        } else {
          pixel = static_cast<uint32_t>(XGetPixel(got, x, y));
        }
        same = (pixel & 0xFFFFFFu) == trial_colour(blocks.source_column(x), blocks.source_row(y));
      }
    }
    if (got != nullptr) XDestroyImage(got);
    XRenderFreePicture(display_, trial_picture);
    XFreePixmap(display_, trial);
    return same;
  }

  void release() {
    image_.release();
    if (source_ != 0) XRenderFreePicture(display_, source_);
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    if (pixmap_ != 0) XFreePixmap(display_, pixmap_);
    source_ = 0;
    gc_ = nullptr;
    pixmap_ = 0;
    planned_ = false;
  }

  Display* display_;
  SDL_Window* window_;
  Window x_window_;
  int depth_;
  XRenderPictFormat* format_;
  SharedImage image_;
  Picture window_picture_ = 0;
  Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  Picture source_ = 0;
  PixelRect target_;
  bool planned_ = false;
  bool clipped_ = false;  // the window's picture draws only inside the last send's runs
  std::vector<XRectangle> rectangles_;
};

}  // namespace

std::unique_ptr<ServerScaler> make_xrender_scaler(Display* display, SDL_Window* window,
                                                  Window x_window,
                                                  const XWindowAttributes& attributes) {
  int event_base = 0;
  int error_base = 0;
  if (XRenderQueryExtension(display, &event_base, &error_base) == 0) return nullptr;
  if (attributes.depth != 24 || attributes.visual == nullptr ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
    return nullptr;
  }
  XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
  if (format == nullptr || format->type != PictTypeDirect) return nullptr;
  return std::make_unique<XRenderScaler>(display, window, x_window, attributes, format);
}

}  // namespace host
