// GFX: mode switch, pixels, bitmaps, the retrace wait.
#include "src/GFX.h"

#include "platform/services.h"

namespace {
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetrace = 0x08;
constexpr uint8_t kTransparent = 255;
}  // namespace

void screen(int16_t t) { pc::bios_set_video_mode(static_cast<uint16_t>(t)); }

// 320 * y as two shifts and an add, in 16 bits: every (x, y) lands inside the
// 64 KiB window, off-screen ones in the hidden tail or wrapped round to the top.
static inline uint16_t Offset(int16_t x, int16_t y) {
  return static_cast<uint16_t>((y << 8) + (y << 6) + x);
}

void PutPixel(int16_t x, int16_t y, int8_t c) {
  pc::vga_segment()[Offset(x, y)] = static_cast<uint8_t>(c);
}

int8_t GetPixel(int16_t x, int16_t y) {
  int8_t c = static_cast<int8_t>(pc::vga_segment()[Offset(x, y)]);
  return c;
}

void PutBmp(int16_t x, int16_t y, const uint8_t* bitmap, int16_t x_size, int16_t y_size) {
  for (int16_t y1 = 0; y1 != y_size; y1++) {
    for (int16_t x1 = 0; x1 != x_size; x1++) {
      uint8_t c = bitmap[y1 * x_size + x1];
      if (c != kTransparent) PutPixel(x + x1, y + y1, static_cast<int8_t>(c));
    }
  }
}

void GetBmp(int16_t x, int16_t y, int8_t* bitmap, int16_t x_size, int16_t y_size) {
  for (int16_t y1 = 0; y1 != y_size; y1++) {
    for (int16_t x1 = 0; x1 != x_size; x1++) {
      bitmap[y1 * x_size + x1] = GetPixel(x + x1, y + y1);
    }
  }
}

void Swap(int16_t* pa, int16_t* pb) {
  int16_t t = *pa;
  *pa = *pb;
  *pb = t;
}

// Waits out a retrace already under way, then waits for the next one to begin.
void vsync() {
  while (pc::inportb(kInputStatus) & kRetrace) {
  }
  while (!(pc::inportb(kInputStatus) & kRetrace)) {
  }
}
