// MAIN: the player's ship, a wireframe of 25 points and 32 lines at a fixed depth
// 16 units in front of the eye. It is drawn in red and wiped by drawing the same
// lines in black, only when it moves.
#include "src/GFX.h"
#include "src/MAIN.h"

namespace {

constexpr int8_t kShipColor = 4;
constexpr int8_t kErase = 0;
constexpr float kMinX = -8.0f, kMaxX = 8.0f;  // the box the mouse steers it in
constexpr float kMinY = -4.0f, kMaxY = 4.0f;
constexpr float kDepth = -240.0f;

// Each line joins two of the points, in drawing order.
constexpr int kSegments[32][2] = {
    {0, 4},   {0, 5},   {1, 2},   {1, 6},   {1, 10},  {1, 11},  {2, 7},   {2, 19},
    {2, 24},  {3, 8},   {3, 20},  {3, 23},  {6, 7},   {6, 13},  {6, 14},  {7, 20},
    {7, 23},  {8, 19},  {8, 24},  {9, 11},  {9, 12},  {10, 11}, {10, 18}, {13, 14},
    {13, 22}, {14, 16}, {15, 16}, {17, 19}, {18, 22}, {19, 23}, {20, 24}, {21, 23},
};

}  // namespace

ship::ship()
    : points{{0.0f, -2.0f, 2.0f}, {-1.0f, -1.0f, 5.0f}, {-1.0f, -1.0f, 2.0f}, {0.5f, 0.5f, 1.0f},
             {0.0f, -1.0f, 4.0f}, {0.0f, -1.0f, 2.0f},  {1.0f, -1.0f, 5.0f},  {1.0f, -1.0f, 2.0f},
             {-0.5f, 0.5f, 1.0f}, {-2.5f, 0.0f, 2.0f},  {-1.0f, 0.0f, 7.0f},  {-1.0f, 0.0f, 5.0f},
             {-1.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 7.0f},   {1.0f, 0.0f, 5.0f},   {1.0f, 0.0f, 2.0f},
             {2.5f, 0.0f, 2.0f},  {-1.0f, 1.0f, 6.0f},  {-1.0f, 1.0f, 5.0f},  {-1.0f, 1.0f, 2.0f},
             {0.5f, -0.5f, 1.0f}, {1.0f, 1.0f, 6.0f},   {1.0f, 1.0f, 5.0f},   {1.0f, 1.0f, 2.0f},
             {-0.5f, -0.5f, 1.0f}},
      currentX(0.0f),
      currentY(0.0f),
      currentZ(kDepth) {}

void ship::project() {
  for (int16_t q = 0; q < 25; q++) {
    x3D = points[q].x + currentX;
    y3D = points[q].y + currentY;
    z3D = points[q].z + currentZ;
    x2D[q] = static_cast<float>(x3D / (z3D + 256.0) * 256.0 + 160.0);
    y2D[q] = static_cast<float>(y3D / (z3D + 256.0) * 256.0 + 108.0);
  }
}

void ship::draw(int8_t color) {
  project();
  for (const auto& segment : kSegments) {
    int a = segment[0], b = segment[1];
    Line(ToPixel(x2D[a]), ToPixel(y2D[a]), ToPixel(x2D[b]), ToPixel(y2D[b]), color);
  }
}

void ship::plot() { draw(kShipColor); }

void ship::remove() { draw(kErase); }

// Strict tests on both sides: a step outwards from a bound does nothing at all.
void ship::movex(float x) {
  if (x < 0.0f && currentX > kMinX) {
    remove();
    currentX = currentX + x;
    if (currentX < kMinX) currentX = kMinX;
    plot();
  }
  if (x > 0.0f && currentX < kMaxX) {
    remove();
    currentX = currentX + x;
    if (currentX > kMaxX) currentX = kMaxX;
    plot();
  }
}

void ship::movey(float y) {
  if (y < 0.0f && currentY > kMinY) {
    remove();
    currentY = currentY + y;
    if (currentY < kMinY) currentY = kMinY;
    plot();
  }
  if (y > 0.0f && currentY < kMaxY) {
    remove();
    currentY = currentY + y;
    if (currentY > kMaxY) currentY = kMaxY;
    plot();
  }
}

float ship::posX() { return currentX; }
float ship::posY() { return currentY; }
float ship::posZ() { return currentZ; }
