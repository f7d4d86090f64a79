// The window's pixel formats through the one conversion: every DAC colour must come
// out as SDL_MapRGB would make it from the same 8-bit levels.
#include "hosts/window/pixel_layout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/palette_rgb.h"
#include "platform/vga.h"

namespace host {
namespace {

TEST(WindowPixelLayout, EveryDacColourIsWhatSdlMapRgbMakesOfIt) {
  // The renderer's texture, the staging surface, and what window surfaces come as.
  const uint32_t formats[] = {
      SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_ABGR8888,
      SDL_PIXELFORMAT_XBGR8888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888,
      SDL_PIXELFORMAT_RGB565,
  };
  pc::Palette palette{};
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = pc::DacEntry{static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i * 5 + 17) % 64),
                              static_cast<uint8_t>(63 - i % 64)};
  }
  pc::Dac dac;
  dac.load(palette);
  for (uint32_t format : formats) {
    SDL_PixelFormat* sdl = SDL_AllocFormat(format);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    pc::PaletteRgb colours;
    const pc::PixelPalette& pixels = colours.pixels(dac, pixel_layout(*sdl));
    for (size_t i = 0; i < pixels.size(); ++i) {
      const pc::DacEntry& e = palette[i];
      ASSERT_EQ(pixels[i], SDL_MapRGB(sdl, pc::dac_to_8bit(e.red), pc::dac_to_8bit(e.green),
                                      pc::dac_to_8bit(e.blue)))
          << SDL_GetPixelFormatName(format) << " entry " << i;
    }
    SDL_FreeFormat(sdl);
  }
}

}  // namespace
}  // namespace host
