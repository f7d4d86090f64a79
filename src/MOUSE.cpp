/*
 * Forwards the mouse queries to the platform layer; bstatus() throws the position away.
 */
#include "src/MOUSE.h"

#include "platform/services.h"

void mousem(int16_t* x, int16_t* y) { pc::mouse_read_motion(x, y); }

uint16_t bstatus() {
  uint16_t x, y;
  return pc::mouse_read_status(&x, &y);
}

void mousexy(uint16_t* x, uint16_t* y) { pc::mouse_read_status(x, y); }
