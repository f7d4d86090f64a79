// GFX: mode switch, pixels, bitmaps, the retrace wait.
#include "src/GFX.h"

#include "platform/services.h"

namespace {
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetrace = 0x08;
constexpr uint8_t kTransparent = 255;
}  // namespace

void screen(int16_t t) { pc::bios_set_video_mode(static_cast<uint16_t>(t)); }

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

// Waits out a retrace already under way, then waits for the next one to begin.
void vsync() {
  while (pc::inportb(kInputStatus) & kRetrace) {
  }
  while (!(pc::inportb(kInputStatus) & kRetrace)) {
  }
}
