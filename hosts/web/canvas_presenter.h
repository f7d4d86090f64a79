#pragma once
// The picture in the page: the visible 64,000 bytes of VGA memory looked up in the
// DAC's colours and put into the page's 320 x 200 canvas. The page's style sheet
// stretches the canvas to 4:3 and keeps its pixels sharp.

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace host {

class CanvasPresenter {
 public:
  void present(const pc::Machine& machine);

 private:
  void update_colours(const pc::Dac& dac);

  // Canvas pixels are red, green, blue, alpha bytes: one little-endian word each.
  std::array<uint32_t, 256> colours_{};
  uint32_t colours_generation_ = 0;
  bool colours_valid_ = false;
  std::array<uint32_t, pc::kVisibleBytes> pixels_{};
};

}  // namespace host
