#pragma once
// GFX: the game's graphics library for VGA mode 13h. Free functions on the frame
// buffer, the palette and the retrace; no state of their own.

#include <cstddef>
#include <cstdint>

void screen(int16_t t);
void PutPixel(int16_t x, int16_t y, int8_t c);
int8_t GetPixel(int16_t x, int16_t y);
void PutBmp(int16_t x, int16_t y, const uint8_t* bitmap, int16_t x_size, int16_t y_size);
void GetBmp(int16_t x, int16_t y, int8_t* bitmap, int16_t x_size, int16_t y_size);
void Swap(int16_t* pa, int16_t* pb);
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
