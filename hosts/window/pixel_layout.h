#pragma once
// Where an SDL pixel format keeps red, green and blue, for pc::PaletteRgb to pack the
// DAC's colours into: the window's surface, a staging surface, the renderer's texture.

#include <SDL.h>

#include "platform/palette_rgb.h"

namespace host {

// `format` must be a 32-bit format without a palette; its pixels then come out as
// SDL_MapRGB makes them.
pc::PixelLayout pixel_layout(const SDL_PixelFormat& format);

}  // namespace host
