// GFX: the raw bitmap loader. A raw file is a width byte, a height byte and the
// pixels row by row, read one byte at a time through the C library's stream.
#include <cstdio>

#include "platform/services.h"
#include "src/GFX.h"

int LoadBmp(uint8_t* bmp, const char* file, size_t bmp_size) {
  FILE* load = pc::open_file(file, "rb");
  if (load == nullptr) return -1;
  int xmax = std::fgetc(load);
  int ymax = std::fgetc(load);
  // A file too short for its own header, or a picture bigger than the buffer:
  // refused before a byte is stored.
  if (xmax == EOF || ymax == EOF || static_cast<size_t>(xmax) * ymax > bmp_size) {
    std::fclose(load);
    return -1;
  }
  for (int y = 0; y != ymax; y++) {
    for (int x = 0; x != xmax; x++) {
      // Past the end fgetc gives EOF (-1), whose low byte is 255: transparent.
      bmp[y * xmax + x] = static_cast<uint8_t>(std::fgetc(load));
    }
  }
  std::fclose(load);
  return 0;
}
