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

// The perspective the stars are seen in: in double precision, each result rounded to
// float. A star on -256 would divide by zero; it is projected as if at -257.
inline void project(float x3D, float y3D, float& z3D, float& x2D, float& y2D) {
  if (z3D == -256.0) z3D = z3D - 1.0;
  x2D = static_cast<float>(x3D / (z3D + 256.0) * 256.0 + 160.0);
  y2D = static_cast<float>(y3D / (z3D + 256.0) * 256.0 + 108.0);
}

// The offset in the VGA window of the pixel a star at (x, y, z) falls on.
inline uint16_t pixel_of(int16_t x, int16_t y, int16_t z) {
  float x3D = x, y3D = y, z3D = z, x2D, y2D;
  project(x3D, y3D, z3D, x2D, y2D);
  return Offset(ToPixel(x2D), ToPixel(y2D));
}
}  // namespace

stars::stars() {
  for (q = 0; q < kStarCount; q++) {
    star[q].x = random(640) - 320;
    star[q].y = random(400) - 200;
    star[q].z = random(512) - 256;
    projected[q] = {star[q].x, star[q].y, star[q].z, pixel_of(star[q].x, star[q].y, star[q].z)};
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
  // The loop works in locals: the screen is written a byte at a time, and a byte store
  // may alias anything, so members (sx2D stands for x2D, and so on) would be stored and
  // read back around every pixel, and so would the generator's state. The members end
  // with the last star's values, as the loop has always left them.
  uint8_t* const vga = pc::vga_segment();
  pc::HeldRand generator;
  float sx2D = 0.0f, sy2D = 0.0f, sx3D = 0.0f, sy3D = 0.0f, sz3D = 0.0f;
  int8_t scolor = 0;
  const bool jitter = drug != 0;
  for (int16_t n = 0; n < kStarCount; n++) {
    int16_t x = star[n].x, y = star[n].y, z = star[n].z;

    // Erase where it was drawn last frame, if a star colour is still there. A star still
    // at the position it was last projected from finds that pixel kept; one that was
    // not (started again last frame, or moved from outside) is projected now.
    uint16_t at;
    if (projected[n].x == x && projected[n].y == y && projected[n].z == z) {
      at = projected[n].offset;
    } else {
      at = pixel_of(x, y, z);
    }
    if (static_cast<int8_t>(vga[at]) < 0) vga[at] = 0;

    if (jitter) {
      x = static_cast<int16_t>(x + random(3, generator) - 1);
      y = static_cast<int16_t>(y + random(3, generator) - 1);
    }
    z = static_cast<int16_t>(z - kSpeed);
    sx3D = x;
    sy3D = y;
    sz3D = z;
    project(sx3D, sy3D, sz3D, sx2D, sy2D);
    at = Offset(ToPixel(sx2D), ToPixel(sy2D));

    // Nearer is brighter: the index falls from 255 towards 129 with the depth.
    scolor = static_cast<int8_t>(-static_cast<int32_t>((sz3D + 256.0) / 4.0));
    if (sx2D >= 0.0 && sx2D <= 319.0 && sy2D >= 16.0 && sy2D <= 199.0) {
      if (vga[at] == 0) vga[at] = static_cast<uint8_t>(scolor);
    }

    projected[n] = {x, y, z, at};

    // Past the eye: clear what may lie at the new projection and start again far away.
    if (sz3D < -255.0) {
      if (static_cast<int8_t>(vga[at]) < 0) vga[at] = 0;
      x = static_cast<int16_t>(random(640, generator) - 320);
      y = static_cast<int16_t>(random(400, generator) - 200);
      z = kFarDepth;
    }
    star[n] = {x, y, z};
  }
  x2D = sx2D;
  y2D = sy2D;
  x3D = sx3D;
  y3D = sy3D;
  z3D = sz3D;
  color = scolor;
  q = kStarCount;
}

void stars::drugtoggle() { drug = (drug == 0) ? 1 : 0; }
