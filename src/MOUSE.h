#pragma once
// MOUSE: the game's three queries of the int 33h mouse driver.

#include <cstdint>

void mousem(int16_t* x, int16_t* y);  // motion counts since the previous call
uint16_t bstatus();                   // button state, bit 0 the left button
void mousexy(uint16_t* x, uint16_t* y);
