// Writes a busy session as a demo file:  brombel_make_demo FRAMES FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/busy_input.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FRAMES FILE\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  unsigned long long frames = std::strtoull(argv[1], &end, 10);
  // strtoull stops at the first character it cannot use, so "12x" leaves end on the x; an empty
  // argument leaves it on the terminator, hence the first test.
  if (*argv[1] == '\0' || *end != '\0') {
    std::fprintf(stderr, "%s: not a frame count: %s\n", argv[0], argv[1]);
    return 2;
  }
  // The time is fixed at 0, so equal frame counts write the same text.
  if (!bench::write_busy_demo(argv[2], frames, 0)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
