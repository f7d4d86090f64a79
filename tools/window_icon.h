#pragma once
// The program's own icon for the window manager (SDL_SetWindowIcon, which X shows as
// _NET_WM_ICON): the 64 x 64 one of the installed icons, built into the program by
// make_icon so that a window has it even where nothing is installed.

#include <array>
#include <cstdint>

namespace host {

inline constexpr int kWindowIconSize = 64;

// R, G, B, A bytes (SDL_PIXELFORMAT_RGBA32), rows top to bottom, 4 * 64 bytes a row.
extern const std::array<uint8_t, kWindowIconSize * kWindowIconSize * 4> kWindowIconRgba;

}  // namespace host
