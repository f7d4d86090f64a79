#include "hosts/web/canvas_presenter.h"

#include <emscripten.h>

namespace host {

namespace {

// The canvas's image data lies over the pixels in the module's memory, which never
// grows, so the view made at the first refresh stays good.
EM_JS(void, put_canvas_pixels, (const uint32_t* pixels, int width, int height), {
  var screen = Module['brombelScreen'];
  if (!screen) {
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

void CanvasPresenter::update_colours(const pc::Dac& dac) {
  const pc::Palette& palette = dac.palette();
  for (size_t i = 0; i < colours_.size(); ++i) {
    uint32_t red = pc::dac_to_8bit(palette[i].red);
    uint32_t green = pc::dac_to_8bit(palette[i].green);
    uint32_t blue = pc::dac_to_8bit(palette[i].blue);
    colours_[i] = red | green << 8 | blue << 16 | 0xFF000000u;
  }
  colours_generation_ = dac.generation();
  colours_valid_ = true;
}

void CanvasPresenter::present(const pc::Machine& machine) {
  if (!colours_valid_ || colours_generation_ != machine.dac.generation()) {
    update_colours(machine.dac);
  }
  const uint8_t* vga = machine.vga_memory.data();
  for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = colours_[vga[i]];
  put_canvas_pixels(pixels_.data(), pc::kScreenWidth, pc::kScreenHeight);
}

}  // namespace host
