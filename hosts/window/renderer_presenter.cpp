// The renderer path: SDL's default renderer, without vsync. The picture goes through
// our palette into a streaming texture, is drawn with nearest sampling into a target
// texture at the whole multiple, and that texture is drawn with linear sampling into
// the letterboxed rectangle. Where the rectangle is the whole multiple itself (the
// default window, 960 x 720) the picture is drawn into it straight, with nearest
// sampling: the same pixels, one pass over the window fewer.
#include <SDL.h>

#include "hosts/window/colour_table.h"
#include "hosts/window/letterbox.h"
#include "hosts/window/presenter.h"

namespace host {

namespace {

constexpr uint32_t kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

class RendererPresenter : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, SDL_PixelFormat* format, bool square_pixels)
      : renderer_(renderer), format_(format), square_pixels_(square_pixels) {}

  ~RendererPresenter() override {
    destroy_textures();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeFormat(format_);
  }

  void present(const pc::Machine& machine) override {
    int output_w = 0;
    int output_h = 0;
    SDL_GetRendererOutputSize(renderer_, &output_w, &output_h);
    PictureFit fit = fit_picture(output_w, output_h, square_pixels_);
    bool shown = machine.video_mode == pc::kModeGraphics && fit.target.w > 0 &&
                 make_textures(fit) && upload(machine);
    SDL_Texture* final_step = scaled_ != nullptr ? scaled_ : picture_;
    if (shown && scaled_ != nullptr) {
      SDL_SetRenderTarget(renderer_, scaled_);
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    if (shown) {
      const SDL_Rect target{fit.target.x, fit.target.y, fit.target.w, fit.target.h};
      // Without render targets, or with nothing left for the smooth step, the picture
      // goes straight to the rectangle with nearest sampling.
      SDL_RenderCopy(renderer_, final_step, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
  }

  void device_reset() override { destroy_textures(); }

 private:
  // The picture texture once; the scaled one whenever the multiple changes.
  bool make_textures(const PictureFit& fit) {
    if (picture_ == nullptr) {
      picture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                   pc::kScreenWidth, pc::kScreenHeight);
      if (picture_ == nullptr) return false;
      SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    }
    if (!SDL_RenderTargetSupported(renderer_)) return true;
    if (scaled_ != nullptr && scaled_w_ == fit.scaled_w && scaled_h_ == fit.scaled_h) return true;
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
    scaled_w_ = fit.scaled_w;
    scaled_h_ = fit.scaled_h;
    // The rectangle is the whole multiple: nothing is left for the smooth step.
    if (fit.target.w == fit.scaled_w && fit.target.h == fit.scaled_h) return true;
    scaled_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, fit.scaled_w,
                                fit.scaled_h);
    if (scaled_ != nullptr) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    return true;
  }

  bool upload(const pc::Machine& machine) {
    colours_.update(machine.dac, *format_);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return false;
    const ColourPixels& colours = colours_.pixels();
    const uint8_t* source = machine.vga_memory.data();
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < pc::kScreenWidth; ++x) row[x] = colours[*source++];
    }
    SDL_UnlockTexture(picture_);
    return true;
  }

  void destroy_textures() {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    scaled_ = nullptr;
    picture_ = nullptr;
  }

  SDL_Renderer* renderer_;
  SDL_PixelFormat* format_;  // of the textures, for the colour table
  bool square_pixels_;
  SDL_Texture* picture_ = nullptr;  // 320 x 200, streaming
  SDL_Texture* scaled_ = nullptr;   // the whole multiple, render target
  int scaled_w_ = 0;
  int scaled_h_ = 0;
  ColourTable colours_;
};

}  // namespace

std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, bool square_pixels,
                                                   std::string* error) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);  // no SDL_RENDERER_PRESENTVSYNC
  if (renderer == nullptr) {
    *error = std::string("cannot make a renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_PixelFormat* format = SDL_AllocFormat(kTextureFormat);
  if (format == nullptr) {
    *error = std::string("cannot describe the texture format: ") + SDL_GetError();
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return std::make_unique<RendererPresenter>(renderer, format, square_pixels);
}

}  // namespace host
