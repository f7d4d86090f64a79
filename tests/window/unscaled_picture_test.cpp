// The picture at its own size, for a server that scales it: after every draw the
// pixels hold the whole picture in its colours, and every pixel the draw changed lies
// in a run it reported.
#include "hosts/window/unscaled_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace host {
namespace {

struct Size {
  int w;
  int h;
};

// Every pixel that differs between `before` and `after` in a run; the runs one row
// high, row after row, apart.
void expect_within(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                   const std::vector<PixelRect>& damage, Size size) {
  for (size_t i = 0; i < damage.size(); ++i) {
    EXPECT_EQ(damage[i].h, 1) << "run " << i;
    if (i == 0) continue;
    const PixelRect& a = damage[i - 1];
    const PixelRect& b = damage[i];
    EXPECT_TRUE(b.y > a.y || (b.y == a.y && b.x > a.x + a.w)) << "run " << i;
  }
  for (int y = 0; y < size.h; ++y) {
    for (int x = 0; x < size.w; ++x) {
      const size_t at = static_cast<size_t>(y) * size.w + x;
      if (before[at] == after[at]) continue;
      bool reported = false;
      for (const PixelRect& r : damage) {
        reported |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      }
      ASSERT_TRUE(reported) << x << "," << y << " changed outside every rectangle";
    }
  }
}

TEST(WindowUnscaledPicture, EveryDrawLeavesTheWholePictureAndReportsWhatItChanged) {
  // The game's size, and one whose rows end in part of a word.
  for (Size size : {Size{320, 200}, Size{13, 6}}) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    const size_t count = static_cast<size_t>(size.w) * size.h;
    std::mt19937 random(11);
    std::vector<uint8_t> indices(count);
    pc::PixelPalette colours{};
    for (uint32_t i = 0; i < colours.size(); ++i) colours[i] = 0x00010101u * i;
    std::vector<uint32_t> pixels(count, 0xDEADBEEFu);  // whatever the memory held
    UnscaledPicture picture(size.w, size.h);
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(testing::Message() << "step " << step);
      if (step == 0 || step % 13 == 7) {
        for (uint8_t& index : indices) index = static_cast<uint8_t>(random());
      } else if (step % 5 != 4) {
        for (int i = 0; i < 12; ++i) indices[random() % count] = static_cast<uint8_t>(random());
      }                                                    // else nothing changed
      indices[count - 1] ^= step == 9 ? 1 : 0;             // the very last pixel alone
      if (step == 15) colours[indices[0]] ^= 0x00FF0000u;  // a colour, not an index
      if (step == 25) {
        // The memory was drawn over (a new segment, say): forget() and all again.
        std::fill(pixels.begin(), pixels.end(), 0x12345678u);
        picture.forget();
      }
      const std::vector<uint32_t> before = pixels;
      std::vector<PixelRect> damage;
      picture.draw_changes(indices.data(), colours, reinterpret_cast<uint8_t*>(pixels.data()),
                           size.w * 4, &damage);
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(pixels[i], colours[indices[i]]) << "pixel " << i;
      expect_within(before, pixels, damage, size);
      if (step % 5 == 4 && step != 9 && step != 15 && step != 25) {
        EXPECT_TRUE(damage.empty()) << "a picture that did not change was sent again";
      }
    }
  }
}

}  // namespace
}  // namespace host
