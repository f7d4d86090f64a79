// MAIN: the enemy, eight blue points flying straight at the viewer. It never erases,
// so every frame it leaves its points behind as a trail; past the eye the projection
// turns them inside out through the centre of the screen.
#include "src/GFX.h"
#include "src/MAIN.h"

namespace {
constexpr int8_t kEnemyColor = 1;
constexpr float kSpeed = 3.0f;
}  // namespace

MyFirstEnemy::MyFirstEnemy(float x, float y, float z, int16_t a)
    : currentX(x), currentY(y), currentZ(z), active(a) {}

void MyFirstEnemy::plot() {
  currentZ = currentZ - kSpeed;
  for (q = 0; q < 8; q++) {
    x3D = points[q].x + currentX;
    y3D = points[q].y + currentY;
    z3D = points[q].z + currentZ;
    if (z3D == -256.0) z3D = z3D - 1.0;
    x2D = static_cast<float>(x3D / (z3D + 256.0) * 256.0 + 160.0);
    y2D = static_cast<float>(y3D / (z3D + 256.0) * 256.0 + 108.0);
    if (x2D >= 0.0 && x2D <= 319.0 && y2D >= 16.0 && y2D <= 199.0) {
      PutPixel(ToPixel(x2D), ToPixel(y2D), kEnemyColor);
    }
  }
}
