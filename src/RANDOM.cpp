// MAIN: randomize() as the compiler's library built it on srand(); random(n) is inline
// in MAIN.h.
#include "platform/services.h"
#include "src/MAIN.h"

void randomize() { pc::srand(static_cast<uint16_t>(pc::calendar_time())); }
