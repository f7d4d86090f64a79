// The software path: the window's own surface, our palette lookup and our scaling.
// The whole-multiple nearest step and the smooth final step are both done here (see
// SharpScaler), so this path looks like the renderer path.
//
// The surface keeps what was drawn into it, so a present draws and sends on only the
// rectangles where the picture changed since the last one; all of it after the
// surface was made anew, the window was exposed or resized, or the VGA left mode 13h.
// Where the scaling is nearest neighbour alone and the display server scales exactly
// so, the picture's changes are drawn at its own size and the server scales them.
#include "hosts/window/software_presenter.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/window/letterbox.h"
#include "hosts/window/nearest_blocks.h"
#include "hosts/window/pixel_layout.h"
#include "hosts/window/sharp_scaler.h"
#include "hosts/window/unscaled_picture.h"
#include "platform/palette_rgb.h"

namespace host {

namespace {

class SoftwarePresenter : public Presenter {
 public:
  SoftwarePresenter(std::unique_ptr<WindowPixels> pixels, bool square_pixels)
      : pixels_(std::move(pixels)), square_pixels_(square_pixels) {}
  ~SoftwarePresenter() override { SDL_FreeSurface(staging_); }

  void present(const pc::Machine& machine) override {
    if (ServerScaler* server = pixels_->server_scaler();
        server != nullptr && present_on_server(*server, machine)) {
      on_server_ = true;
      return;
    }
    if (on_server_) whole_ = true;  // the window shows what the server drew
    on_server_ = false;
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

  void window_changed() override { whole_ = server_whole_ = true; }

  std::string scaling() const override {
    return on_server_ ? "was scaled by the X server" : "was scaled here";
  }

 private:
  // False where the server does not scale this window's picture: a size whose scaling
  // blends, a server without the means, or no picture to draw in.
  bool present_on_server(ServerScaler& server, const pc::Machine& machine) {
    int w = 0, h = 0;
    server.window_size(&w, &h);
    if (w != server_w_ || h != server_h_) {
      server_w_ = w;
      server_h_ = h;
      blocks_ =
          NearestBlocks::of(fit_picture(w, h, square_pixels_), pc::kScreenWidth, pc::kScreenHeight);
      on_server_plan_ =
          blocks_.has_value() && server.plan(*blocks_, pc::kScreenWidth, pc::kScreenHeight);
      server_whole_ = true;
    }
    if (!on_server_plan_) return false;
    SDL_Surface* picture = server.picture();
    if (picture == nullptr) return false;
    if (!on_server_) server_whole_ = true;
    damage_.clear();
    covering_.clear();
    if (machine.video_mode != pc::kModeGraphics) {
      const PixelRect window{0, 0, w, h};
      server.fill_black({&window, 1});
      server.send(PixelRect{}, covering_);
      server_whole_ = true;  // and the way back to 13h
      return true;
    }
    if (server_whole_) {
      server.fill_black(bars_around(blocks_->target(), w, h));
      unscaled_.forget();
    }
    const pc::PixelPalette& colours = colours_.pixels(machine.dac, pixel_layout(*picture->format));
    unscaled_.draw_changes(machine.vga_memory.data(), colours,
                           static_cast<uint8_t*>(picture->pixels), picture->pitch, &damage_);
    // One rectangle of the picture sent, holding every run; only the runs' blocks
    // drawn in the window.
    PixelRect sent;
    for (const PixelRect& changed : runs_.join(damage_)) {
      covering_.push_back(blocks_->covering(changed));
      sent = bounding_box(sent, changed);
    }
    server.send(sent, covering_);
    server_whole_ = false;
    return true;
  }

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
    for (const PixelRect& bar : bars_around(fit_.target, canvas->w, canvas->h)) {
      const SDL_Rect rect{bar.x, bar.y, bar.w, bar.h};
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(canvas, &rect, black);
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

  // The server's scaling: the window size it was planned for, the plan, and the
  // picture at its own size drawn only where it changed.
  bool on_server_ = false;  // the last present went that way
  int server_w_ = -1;
  int server_h_ = -1;
  std::optional<NearestBlocks> blocks_;
  bool on_server_plan_ = false;
  bool server_whole_ = true;
  UnscaledPicture unscaled_{pc::kScreenWidth, pc::kScreenHeight};
  RunJoiner runs_;
  std::vector<PixelRect> covering_;
};

}  // namespace

std::unique_ptr<Presenter> make_software_presenter(SDL_Window* window, bool square_pixels) {
  // Left to itself SDL may back the window's surface with a renderer of its own and
  // copy it through the GPU (or a software GL) every frame; we want the plain buffer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<WindowPixels> pixels = make_window_pixels(window);
  if (pixels == nullptr) return nullptr;
  return make_software_presenter(std::move(pixels), square_pixels);
}

std::unique_ptr<Presenter> make_software_presenter(std::unique_ptr<WindowPixels> pixels,
                                                   bool square_pixels) {
  return std::make_unique<SoftwarePresenter>(std::move(pixels), square_pixels);
}

}  // namespace host
