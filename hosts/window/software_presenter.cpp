// The software path: the window's own surface, our palette lookup and our scaling.
// The whole-multiple nearest step and the smooth final step are both done here (see
// SharpScaler), so this path looks like the renderer path.
//
// The surface keeps what was drawn into it, so a present draws and sends on only the
// rectangles where the picture changed since the last one; all of it after the
// surface was made anew, the window was exposed or resized, or the VGA left mode 13h.
#include <SDL.h>

#include <memory>
#include <utility>
#include <vector>

#include "hosts/window/letterbox.h"
#include "hosts/window/pixel_layout.h"
#include "hosts/window/presenter.h"
#include "hosts/window/sharp_scaler.h"
#include "hosts/window/window_pixels.h"
#include "platform/palette_rgb.h"

namespace host {

namespace {

class SoftwarePresenter : public Presenter {
 public:
  SoftwarePresenter(std::unique_ptr<WindowPixels> pixels, bool square_pixels)
      : pixels_(std::move(pixels)), square_pixels_(square_pixels) {}
  ~SoftwarePresenter() override { SDL_FreeSurface(staging_); }

  void present(const pc::Machine& machine) override {
    SDL_Surface* surface = pixels_->surface();  // remade after a resize
    if (surface == nullptr || !fit_surface(*surface)) return;
    SDL_Surface* canvas = staging_ != nullptr ? staging_ : surface;
    const uint32_t black = SDL_MapRGB(canvas->format, 0, 0, 0);
    damage_.clear();
    if (machine.video_mode != pc::kModeGraphics || fit_.target.w == 0) {
      SDL_FillRect(canvas, nullptr, black);
      whole_ = true;
    } else {
      if (whole_) {
        fill_bars(canvas, black);
        scaler_.forget();
      }
      const pc::PixelPalette& colours = colours_.pixels(machine.dac, pixel_layout(*canvas->format));
      if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
      scaler_.draw_changes(machine.vga_memory.data(), colours,
                           static_cast<uint8_t*>(canvas->pixels), canvas->pitch, &damage_);
      if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    }
    rects_.clear();
    for (const PixelRect& r : damage_) rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    if (staging_ != nullptr) {
      if (whole_) {
        SDL_BlitSurface(staging_, nullptr, surface, nullptr);
      } else {
        for (const SDL_Rect& rect : rects_) {
          SDL_Rect target = rect;  // SDL clips it in place
          SDL_BlitSurface(staging_, &rect, surface, &target);
        }
      }
    }
    if (whole_) {
      pixels_->send_all();
    } else if (!rects_.empty()) {
      pixels_->send(rects_.data(), static_cast<int>(rects_.size()));
    }
    // In text mode the next present is whole again (black, or the way back to 13h).
    whole_ = machine.video_mode != pc::kModeGraphics || fit_.target.w == 0;
  }

  void window_changed() override { whole_ = true; }

 private:
  // Replans when the surface changed size or format, or is another surface; false if
  // it cannot be drawn on.
  bool fit_surface(const SDL_Surface& surface) {
    if (&surface == surface_ && surface.pixels == surface_pixels_ && surface.w == surface_w_ &&
        surface.h == surface_h_ && surface.format->format == surface_format_) {
      return true;
    }
    whole_ = true;
    surface_ = &surface;
    surface_pixels_ = surface.pixels;
    if (surface.w == surface_w_ && surface.h == surface_h_ &&
        surface.format->format == surface_format_) {
      return true;  // the same geometry on a new surface: the plan stands
    }
    SDL_FreeSurface(staging_);
    staging_ = nullptr;
    surface_w_ = -1;
    if (surface.format->BytesPerPixel != 4) {
      // Draw in 32 bits and let SDL convert: a desktop of 16-bit colour still works.
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, surface.w, surface.h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (staging_ == nullptr) return false;
    }
    surface_w_ = surface.w;
    surface_h_ = surface.h;
    surface_format_ = surface.format->format;
    fit_ = fit_picture(surface.w, surface.h, square_pixels_);
    scaler_.plan(fit_, pc::kScreenWidth, pc::kScreenHeight);
    return true;
  }

  void fill_bars(SDL_Surface* canvas, uint32_t black) const {
    const PixelRect& t = fit_.target;
    const SDL_Rect bars[] = {
        {0, 0, canvas->w, t.y},
        {0, t.y + t.h, canvas->w, canvas->h - t.y - t.h},
        {0, t.y, t.x, t.h},
        {t.x + t.w, t.y, canvas->w - t.x - t.w, t.h},
    };
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(canvas, &bar, black);
    }
  }

  std::unique_ptr<WindowPixels> pixels_;
  bool square_pixels_;
  SDL_Surface* staging_ = nullptr;
  const SDL_Surface* surface_ = nullptr;  // the window surface last drawn into
  const void* surface_pixels_ = nullptr;
  int surface_w_ = -1;
  int surface_h_ = -1;
  uint32_t surface_format_ = SDL_PIXELFORMAT_UNKNOWN;
  bool whole_ = true;  // the next present draws and sends all of the window
  PictureFit fit_;
  SharpScaler scaler_;
  pc::PaletteRgb colours_;
  std::vector<PixelRect> damage_;  // what this present drew; kept, so no allocation a frame
  std::vector<SDL_Rect> rects_;    // the same, for SDL
};

}  // namespace

std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window, bool square_pixels) {
  // Left to itself SDL may back the window's surface with a renderer of its own and
  // copy it through the GPU (or a software GL) every frame; we want the plain buffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<WindowPixels> pixels = make_window_pixels(window);
  if (pixels == nullptr) return nullptr;
  return std::make_unique<SoftwarePresenter>(std::move(pixels), square_pixels);
}

}  // namespace host
