/*
 * Gives the software path memory to draw the picture in and a way to send it: X's own where that
 * can be made, else SDL's window surface.
 */
#include "hosts/window/window_pixels.h"

#include "hosts/window/x11/x_window_pixels.h"

namespace host {

namespace {

// SDL's window surface: SDL_UpdateWindowSurface(Rects) sends and, on X, waits.
class SdlWindowPixels final : public WindowPixels {
 public:
  explicit SdlWindowPixels(SDL_Window* window) : window_(window) {}
  // Asked for afresh at each call: a resize invalidates the surface, so a kept pointer would
  // dangle.
  SDL_Surface* surface() override { return SDL_GetWindowSurface(window_); }
  void send_all() override { SDL_UpdateWindowSurface(window_); }
  void send(const SDL_Rect* rects, int count) override {
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
  }

 private:
  // Not owned; must outlive this object.
  SDL_Window* window_;
};

}  // namespace

std::unique_ptr<WindowPixels> make_window_pixels(SDL_Window* window) {
  if (std::unique_ptr<WindowPixels> x11 = make_x_window_pixels(window)) return x11;
  // Tried now, so a window without a surface yields null here, not at the first draw.
  if (SDL_GetWindowSurface(window) == nullptr) return nullptr;
  return std::make_unique<SdlWindowPixels>(window);
}

}  // namespace host
