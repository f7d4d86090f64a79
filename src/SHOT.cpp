// MAIN: a shot, one yellow pixel flying along the depth axis. It erases only its own
// colour and never draws over the ship.
#include "src/GFX.h"
#include "src/MAIN.h"

namespace {
constexpr int8_t kShotColor = 14;
constexpr int8_t kShipColor = 4;
constexpr float kStep = 3.0f;
constexpr float kFarLimit = 255.0f;
// A shot flying at the viewer ends before it reaches the eye, where the projection
// would divide by zero; the game itself only ever fires away from the viewer.
constexpr float kNearLimit = -250.0f;
}  // namespace

shot::shot() : x(0.0f), y(0.0f), z(0.0f), owner(0), endflag(0), active(0) {}

shot::~shot() {}

// Whole-number constants: this projection runs in single precision throughout.
void shot::project() {
  x2D = 256 * (x / (z + 256)) + 160;
  y2D = 256 * (y / (z + 256)) + 108;
}

void shot::newvalue(float startx, float starty, float startz, int16_t startowner) {
  project();
  if (GetPixel(ToPixel(x2D), ToPixel(y2D)) == kShotColor) PutPixel(ToPixel(x2D), ToPixel(y2D), 0);
  x = startx;
  y = starty;
  z = startz;
  owner = startowner;
  active = 1;
  endflag = 0;
}

void shot::plot() {
  if (active == 0) return;
  project();
  if (GetPixel(ToPixel(x2D), ToPixel(y2D)) == kShotColor) PutPixel(ToPixel(x2D), ToPixel(y2D), 0);
  if (owner == 0) {
    z = z + kStep;
  } else if (owner == 1) {
    z = z - kStep;
  }
  if (z > kFarLimit || (owner == 1 && z < kNearLimit)) {
    endflag = 1;
    active = 0;
    return;
  }
  project();
  if (GetPixel(ToPixel(x2D), ToPixel(y2D)) != kShipColor) {
    PutPixel(ToPixel(x2D), ToPixel(y2D), kShotColor);
  }
}

int16_t shot::end() { return endflag; }
