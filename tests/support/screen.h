#pragma once
// Looking at the frame buffer from a test: where a pixel lives, what is drawn.

#include <vector>

namespace test {

// The offset of pixel (x, y) in the 64 KiB window, wrapping as the VGA does.
inline int offset_of(int x, int y) { return (320 * y + x) & 0xFFFF; }

// The offsets of every byte of the window that is not black, in order.
std::vector<int> nonzero_offsets();

}  // namespace test
