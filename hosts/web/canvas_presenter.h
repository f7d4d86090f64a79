#pragma once
// The picture in the page: the visible 64,000 bytes of VGA memory looked up in the
// DAC's colours and put into the page's 320 x 200 canvas. The page's style sheet
// stretches the canvas to 4:3 and keeps its pixels sharp.

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "platform/palette_rgb.h"

namespace host {

class CanvasPresenter {
 public:
  void present(const pc::Machine& machine);
  // The last picture of mode 13h, in the colours it was shown in, once the BIOS has
  // left that mode: what the player last saw before the credits.
  void present_last_graphics(const pc::Machine& machine);

 private:
  pc::PaletteRgb colours_;
  // Filled whole before each put, so left as it comes: clearing 256 KB would cost the
  // first picture a pass of the baseline compiler's code over it.
  std::array<uint32_t, pc::kVisibleBytes> pixels_;
};

}  // namespace host
