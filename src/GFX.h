#pragma once
// GFX: the game's graphics library for VGA mode 13h. Free functions on the frame
// buffer, the palette and the retrace; no state of their own.

#include <cstddef>
#include <cstdint>

#include "platform/services.h"

// 320 * y as two shifts and an add, in 16 bits: every (x, y) lands inside the
// 64 KiB window, off-screen ones in the hidden tail or wrapped round to the top.
inline uint16_t Offset(int16_t x, int16_t y) {
  return static_cast<uint16_t>((y << 8) + (y << 6) + x);
}

// Inline: a frame of the game is some ten thousand pixel reads and writes.
inline void PutPixel(int16_t x, int16_t y, int8_t c) {
  pc::vga_segment()[Offset(x, y)] = static_cast<uint8_t>(c);
}

inline int8_t GetPixel(int16_t x, int16_t y) {
  int8_t c = static_cast<int8_t>(pc::vga_segment()[Offset(x, y)]);
  return c;
}

void screen(int16_t t);
void PutBmp(int16_t x, int16_t y, const uint8_t* bitmap, int16_t x_size, int16_t y_size);
void GetBmp(int16_t x, int16_t y, int8_t* bitmap, int16_t x_size, int16_t y_size);
// Inline, so that the line's endpoints stay in registers: handed out of line, they
// would live in memory, where every pixel write (a byte store) could change them.
inline void Swap(int16_t* pa, int16_t* pb) {
  int16_t t = *pa;
  *pa = *pb;
  *pb = t;
}
void vsync();
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t color);

// Reads a raw bitmap file (width byte, height byte, pixels row by row) into bmp.
// Returns -1, and writes nothing, when the file cannot be opened, is too short for
// its two header bytes, or holds a picture bigger than the bmp_size bytes of bmp.
// Else returns 0 with width * height pixels stored (none for a width or height of 0);
// pixels past the end of the file are stored as 255, transparent. Bytes after the
// picture are not read.
int LoadBmp(uint8_t* bmp, const char* file, size_t bmp_size);

// A projected coordinate as a pixel coordinate: truncated toward zero, low 16 bits.
// Through 32 bits first: the stars' erase tests near the eye meet values around 82,000.
inline int16_t ToPixel(float v) { return static_cast<int16_t>(static_cast<int32_t>(v)); }
