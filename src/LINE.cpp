// GFX: Bresenham's line, both endpoints included. The endpoints are put in order
// along the driving axis first, so a line and its reverse set the same pixels and
// the ship can erase itself by drawing its lines again in black.
#include <cstdlib>

#include "src/GFX.h"

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int8_t color) {
  int16_t dx, dy, d, Aincr, Bincr, yincr, x, y;

  if (y1 == y2) {
    if (x1 > x2) Swap(&x1, &x2);
    for (x = 0; x <= x2 - x1; x++) PutPixel(x1 + x, y1, color);
    return;
  }
  if (x1 == x2) {
    if (y1 > y2) Swap(&y1, &y2);
    for (y = 0; y <= y2 - y1; y++) PutPixel(x2, y1 + y, color);
    return;
  }
  if (std::abs(x2 - x1) > std::abs(y2 - y1)) {
    if (x1 > x2) {
      Swap(&x1, &x2);
      Swap(&y1, &y2);
    }
    yincr = (y2 > y1) ? 1 : -1;
    dx = x2 - x1;
    dy = std::abs(y2 - y1);
    d = 2 * dy - dx;
    Aincr = 2 * (dy - dx);
    Bincr = 2 * dy;
    x = x1;
    y = y1;
    PutPixel(x, y, color);
    for (x = x1 + 1; x <= x2; x++) {
      if (d >= 0) {
        y += yincr;
        d += Aincr;
      } else {
        d += Bincr;
      }
      PutPixel(x, y, color);
    }
    return;
  }
  if (y1 > y2) {
    Swap(&y1, &y2);
    Swap(&x1, &x2);
  }
  yincr = (x2 > x1) ? 1 : -1;
  dy = y2 - y1;
  dx = std::abs(x2 - x1);
  d = 2 * dx - dy;
  Aincr = 2 * (dx - dy);
  Bincr = 2 * dx;
  y = y1;
  x = x1;
  PutPixel(x, y, color);
  for (y = y1 + 1; y <= y2; y++) {
    if (d >= 0) {
      x += yincr;
      d += Aincr;
    } else {
      d += Bincr;
    }
    PutPixel(x, y, color);
  }
}
