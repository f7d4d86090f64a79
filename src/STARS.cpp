// MAIN: the star field. 500 stars stream at the viewer, each one pixel whose palette
// index is its depth, over a grey ramp in entries 128..255. A star erases only star
// colours and draws only on black, so it never harms anything else on the screen.
#include "platform/services.h"
#include "src/GFX.h"
#include "src/MAIN.h"

namespace {
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr int16_t kStarCount = 500;
constexpr int16_t kSpeed = 3;
constexpr int16_t kFarDepth = 255;
}  // namespace

stars::stars() {
  for (q = 0; q < kStarCount; q++) {
    star[q].x = random(640) - 320;
    star[q].y = random(400) - 200;
    star[q].z = random(512) - 256;
  }
  drug = 0;
}

// Entries 128..255 as a ramp: the DAC keeps six bits of r * (q / 2), so pairs of
// entries step from black at 128 to white at 255.
void stars::changepal(int16_t r, int16_t g, int16_t b) {
  for (q = 128; q <= 255; q++) {
    pc::outportb(kDacWriteIndex, static_cast<uint8_t>(q));
    pc::outportb(kDacData, static_cast<uint8_t>(r * (q / 2)));
    pc::outportb(kDacData, static_cast<uint8_t>(g * (q / 2)));
    pc::outportb(kDacData, static_cast<uint8_t>(b * (q / 2)));
  }
}

void stars::plot() {
  for (q = 0; q < kStarCount; q++) {
    x3D = star[q].x;
    y3D = star[q].y;
    z3D = star[q].z;
    if (z3D == -256.0) z3D = z3D - 1.0;
    x2D = static_cast<float>(x3D / (z3D + 256.0) * 256.0 + 160.0);
    y2D = static_cast<float>(y3D / (z3D + 256.0) * 256.0 + 108.0);
    // Erase where it was drawn last frame, if a star colour is still there.
    if (GetPixel(ToPixel(x2D), ToPixel(y2D)) < 0) PutPixel(ToPixel(x2D), ToPixel(y2D), 0);

    if (drug != 0) {
      star[q].x = star[q].x + random(3) - 1;
      star[q].y = star[q].y + random(3) - 1;
      x3D = star[q].x;
      y3D = star[q].y;
    }
    star[q].z = star[q].z - kSpeed;
    z3D = star[q].z;
    if (z3D == -256.0) z3D = z3D - 1.0;
    x2D = static_cast<float>(x3D / (z3D + 256.0) * 256.0 + 160.0);
    y2D = static_cast<float>(y3D / (z3D + 256.0) * 256.0 + 108.0);

    // Nearer is brighter: the index falls from 255 towards 129 with the depth.
    color = static_cast<int8_t>(-static_cast<int32_t>((z3D + 256.0) / 4.0));
    if (x2D >= 0.0 && x2D <= 319.0 && y2D >= 16.0 && y2D <= 199.0) {
      if (GetPixel(ToPixel(x2D), ToPixel(y2D)) == 0) PutPixel(ToPixel(x2D), ToPixel(y2D), color);
    }

    // Past the eye: clear what may lie at the new projection and start again far away.
    if (z3D < -255.0) {
      if (GetPixel(ToPixel(x2D), ToPixel(y2D)) < 0) PutPixel(ToPixel(x2D), ToPixel(y2D), 0);
      star[q].x = random(640) - 320;
      star[q].y = random(400) - 200;
      star[q].z = kFarDepth;
    }
  }
}

void stars::drugtoggle() { drug = (drug == 0) ? 1 : 0; }
