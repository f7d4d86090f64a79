// MAIN: random(n) and randomize() as the compiler's library built them on rand():
// a 15-bit value scaled to 0 .. n - 1 by a 32-bit product and a division.
#include "platform/services.h"
#include "src/MAIN.h"

int random(int16_t n) { return static_cast<int32_t>(pc::rand()) * n / 32768; }

void randomize() { pc::srand(static_cast<uint16_t>(pc::calendar_time())); }
