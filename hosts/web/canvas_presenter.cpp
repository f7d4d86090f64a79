#include "hosts/web/canvas_presenter.h"

#include <emscripten.h>

namespace host {

namespace {

// Canvas pixels are red, green, blue, alpha bytes: one little-endian word each.
constexpr pc::PixelLayout kCanvasLayout{.red_shift = 0,
                                        .green_shift = 8,
                                        .blue_shift = 16,
                                        .red_loss = 0,
                                        .green_loss = 0,
                                        .blue_loss = 0,
                                        .opaque = 0xFF000000u};

// The canvas's image data lies over the pixels in the module's memory. When that memory
// grows (a long recording, a demo handed over), the old buffer is let go and the view
// is made again over the new one.
EM_JS(void, put_canvas_pixels, (const uint32_t* pixels, int width, int height), {
  var screen = Module['brombelScreen'];
  if (!screen || screen.image.data.buffer != HEAPU8.buffer) {
    var canvas = document.getElementById('screen');
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    screen = Module['brombelScreen'] = {
      context : canvas.getContext('2d', {alpha : false}),
      image : new ImageData(bytes, width, height)
    };
  }
  screen.context.putImageData(screen.image, 0, 0);
});

}  // namespace

void CanvasPresenter::present(const pc::Machine& machine) {
  const pc::PixelPalette& colours = colours_.pixels(machine.dac, kCanvasLayout);
  const uint8_t* vga = machine.vga_memory.data();
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = colours[vga[i]];
  put_canvas_pixels(pixels_.data(), pc::kScreenWidth, pc::kScreenHeight);
}

void CanvasPresenter::present_last_graphics(const pc::Machine& machine) {
  pc::PictureView shown = pc::shown_picture(machine);
  const pc::RgbPalette colours = pc::to_rgb(shown.palette);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    pixels_[i] = pc::pack_pixel(colours[shown.pixels[i]], kCanvasLayout);
  }
  put_canvas_pixels(pixels_.data(), pc::kScreenWidth, pc::kScreenHeight);
}

}  // namespace host
