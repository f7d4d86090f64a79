// The renderer path: SDL's default renderer, without vsync. The picture goes through
// our palette into a streaming texture, is drawn with nearest sampling into a target
// texture at the whole multiple, and that texture is drawn with linear sampling into
// the letterboxed rectangle. Where the rectangle is the whole multiple itself (the
// default window, 960 x 720) the picture is drawn into it straight, with nearest
// sampling: the same pixels, one pass over the window fewer.
#include "hosts/window/renderer_presenter.h"

#include <SDL.h>

#include <cstring>

#include "hosts/window/letterbox.h"
#include "hosts/window/pixel_layout.h"
#include "platform/palette_rgb.h"

namespace host {

namespace {

constexpr uint32_t kTextureFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, for glGetString

// GL_RENDERER of the context SDL's GL renderers leave current, or null.
const char* gl_renderer_string(const char* renderer_name) {
  if (std::strncmp(renderer_name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr) {
    return nullptr;
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return nullptr;
  return reinterpret_cast<const char*>(get_string(kGlRenderer));
}

class RendererPresenter : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, const pc::PixelLayout& layout, bool square_pixels)
      : renderer_(renderer), layout_(layout), square_pixels_(square_pixels) {}

  ~RendererPresenter() override {
    destroy_textures();
    SDL_DestroyRenderer(renderer_);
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
    const pc::PixelPalette& colours = colours_.pixels(machine.dac, layout_);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return false;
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
  pc::PixelLayout layout_;  // of the picture texture
  bool square_pixels_;
  SDL_Texture* picture_ = nullptr;  // 320 x 200, streaming
  SDL_Texture* scaled_ = nullptr;   // the whole multiple, render target
  int scaled_w_ = 0;
  int scaled_h_ = 0;
  pc::PaletteRgb colours_;
};

}  // namespace

bool renders_in_software(const char* renderer_name, uint32_t renderer_flags,
                         const char* gl_renderer) {
  if ((renderer_flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (renderer_name != nullptr && std::strcmp(renderer_name, "software") == 0) return true;
  if (gl_renderer == nullptr) return false;
  for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(gl_renderer, rasteriser) != nullptr) return true;
  }
  return false;
}

std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, bool square_pixels) {
  SDL_PixelFormat* format = SDL_AllocFormat(kTextureFormat);
  if (format == nullptr) return nullptr;
  const pc::PixelLayout layout = pixel_layout(*format);
  SDL_FreeFormat(format);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);  // no SDL_RENDERER_PRESENTVSYNC
  if (renderer == nullptr) return nullptr;
  // A driver's own setting may still sync the present to the display; the game's
  // frames are paced by the host, never by a present.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0) {
    SDL_RenderSetVSync(renderer, 0);
  }
  return std::make_unique<RendererPresenter>(renderer, layout, square_pixels);
}

std::string why_renderer_draws_in_software(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  SDL_RendererInfo info{};
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return "";
  const char* gl_renderer = gl_renderer_string(info.name);
  if (!renders_in_software(info.name, info.flags, gl_renderer)) return "";
  std::string why = info.name;
  if (gl_renderer != nullptr) why += std::string(" on ") + gl_renderer;
  return why;
}

}  // namespace host
