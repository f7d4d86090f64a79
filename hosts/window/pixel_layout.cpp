/*
 * Copies SDL's channel shifts and losses; `opaque` takes the alpha mask, zero where the format has
 * no alpha.
 */
#include "hosts/window/pixel_layout.h"

namespace host {

pc::PixelLayout pixel_layout(const SDL_PixelFormat& format) {
  return pc::PixelLayout{
      .red_shift = format.Rshift,
      .green_shift = format.Gshift,
      .blue_shift = format.Bshift,
      .red_loss = format.Rloss,
      .green_loss = format.Gloss,
      .blue_loss = format.Bloss,
      .opaque = format.Amask,
  };
}

}  // namespace host
