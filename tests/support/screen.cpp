/*
 * Scans the VGA window from offset 0 upwards, so the offsets found come out in ascending order.
 */
#include "tests/support/screen.h"

#include "platform/machine.h"

namespace test {

std::vector<int> nonzero_offsets() {
  std::vector<int> found;
  const auto& memory = pc::machine().vga_memory;
  for (int offset = 0; offset < pc::kVgaWindowBytes; ++offset) {
    if (memory[offset] != 0) found.push_back(offset);
  }
  return found;
}

}  // namespace test
