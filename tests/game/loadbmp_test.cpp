// LoadBmp reading raw files (a width byte, a height byte, the pixels row by row), and
// the game drawing the logo it loads in the top left corner.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "src/GFX.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_host.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kGuard = 0xE7;   // around the buffer: must never change
constexpr uint8_t kPreset = 0x3C;  // in the buffer before the call
constexpr size_t kGuardBytes = 16;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// A header and then `count` pixels counting up from `first`.
std::string raw(int width, int height, int count, int first = 0) {
  std::string out = bytes({width, height});
  for (int i = 0; i < count; ++i) out += static_cast<char>(first + i);
  return out;
}

// Runs the test inside a folder of its own, or one given, and goes back afterwards.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : saved_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(saved_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path saved_;
};

// LoadBmp into a buffer of `size` bytes with guards on both sides, all of it preset.
// Returns what it returned, and the whole memory (guards included) in `memory`.
int load(const char* dos_name, size_t size, std::vector<uint8_t>& memory) {
  memory.assign(kGuardBytes, kGuard);
  memory.insert(memory.end(), size, kPreset);
  memory.insert(memory.end(), kGuardBytes, kGuard);
  return LoadBmp(memory.data() + kGuardBytes, dos_name, size);
}

// The memory after a call that stored `written` at the buffer's start and nothing else.
std::vector<uint8_t> expected_memory(size_t size, const std::string& written) {
  std::vector<uint8_t> memory(kGuardBytes + size + kGuardBytes, kGuard);
  for (size_t i = 0; i < size; ++i) {
    memory[kGuardBytes + i] = i < written.size() ? static_cast<uint8_t>(written[i]) : kPreset;
  }
  return memory;
}

class LoadBmpFiles : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(dir.file("rawfiler")); }
  test::TempDir dir;
  InFolder inside{dir.path()};
};

TEST_F(LoadBmpFiles, ReadsTheHeaderThenThePixelsIntoTheBuffer) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: there is no such file
    size_t size;
    int result;
    std::string written;  // what the buffer starts with after the call; the rest is as it was
  };
  const std::string wide = raw(200, 1, 200, 30);
  const std::string tall = raw(1, 200, 200, 50);
  const Case cases[] = {
      {"exactly the buffer's size", raw(3, 2, 6, 1), 6, 0, raw(3, 2, 6, 1).substr(2)},
      {"a smaller picture", bytes({2, 2, 9, 8, 7, 6}), 8, 0, bytes({9, 8, 7, 6})},
      {"bytes after the pixels", bytes({2, 1, 10, 11, 12, 13, 14}), 4, 0, bytes({10, 11})},
      {"zero width", bytes({0, 5, 1, 2, 3}), 4, 0, ""},
      {"zero height", bytes({5, 0, 1, 2, 3}), 4, 0, ""},
      {"zero by zero into no buffer", bytes({0, 0, 1}), 0, 0, ""},
      {"a width above 127", wide, 200, 0, wide.substr(2)},
      {"a height above 127", tall, 200, 0, tall.substr(2)},
      {"the logo's size turned round", raw(11, 32, 352), 352, 0, raw(11, 32, 352).substr(2)},
      {"pixels missing at the end", bytes({2, 2, 'p', 'q', 'r'}), 4, 0,
       bytes({'p', 'q', 'r', 255})},
      {"only a header", bytes({2, 2}), 4, 0, bytes({255, 255, 255, 255})},
      {"no such file", std::nullopt, 4, -1, ""},
      {"255 x 255 into the logo's buffer", raw(255, 255, 400), 352, -1, ""},
      {"one pixel more than the buffer", raw(32, 11, 352), 351, -1, ""},
      {"an empty file", "", 4, -1, ""},
      {"half a header", bytes({2}), 4, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("rawfiler/logo.raw");
    if (c.file) test::write_file("rawfiler/logo.raw", *c.file);
    std::vector<uint8_t> memory;
    EXPECT_EQ(load("rawfiler\\logo.raw", c.size, memory), c.result);
    EXPECT_EQ(memory, expected_memory(c.size, c.written));
  }
}

TEST_F(LoadBmpFiles, EveryByteValueLoadsAsItIs) {
  // As pixels: 16 x 16, counting 0 to 255 (0x1A, 0x0D and 0x0A among them).
  test::write_file("rawfiler/all.raw", raw(16, 16, 256));
  std::vector<uint8_t> memory;
  ASSERT_EQ(load("rawfiler\\all.raw", 256, memory), 0);
  EXPECT_EQ(memory, expected_memory(256, raw(16, 16, 256).substr(2)));
  // As header bytes: every width, and every height, over a one-pixel side.
  for (int n = 0; n <= 255; ++n) {
    for (bool as_width : {true, false}) {
      SCOPED_TRACE((as_width ? "width " : "height ") + std::to_string(n));
      std::string file = as_width ? raw(n, 1, n, 1) : raw(1, n, n, 1);
      test::write_file("rawfiler/side.raw", file);
      ASSERT_EQ(load("rawfiler\\side.raw", 255, memory), 0);
      EXPECT_EQ(memory, expected_memory(255, file.substr(2)));
    }
  }
}

// The frame buffer's top left 32 x 11 pixels once the game has drawn its first picture.
std::vector<uint8_t> corner_after_start(const fs::path& folder) {
  test::ScriptedHost host;
  host.frame_limit = 0;
  {
    InFolder inside(folder);
    EXPECT_EQ(test::run_game(host), pc::EndReason::kFrameLimit);
  }
  std::vector<uint8_t> corner;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 32; ++x) corner.push_back(pc::machine().vga_memory[y * 320 + x]);
  }
  return corner;
}

// What the corner shows for a logo's 352 pixels: the pixel, or where it is 255 the
// banner's leading blanks and the black below them.
std::vector<uint8_t> over_black(const std::string& pixels) {
  std::vector<uint8_t> corner;
  for (char c : pixels) {
    uint8_t pixel = static_cast<uint8_t>(c);
    corner.push_back(pixel == 255 ? 0 : pixel);
  }
  return corner;
}

TEST(Logo, TheLogoInTheSourceTreeIsDrawnInTheTopLeftCorner) {
  const fs::path source = BROMBEL_SOURCE_DIR;
  std::string logo = test::read_file((source / "rawfiler/brombel.raw").string());
  ASSERT_EQ(logo.size(), 2u + 32 * 11);
  ASSERT_EQ(logo.substr(0, 2), bytes({32, 11}));
  std::string pixels = logo.substr(2);
  ASSERT_NE(pixels.find_first_not_of('\xFF'), std::string::npos) << "a logo that shows";
  EXPECT_EQ(corner_after_start(source), over_black(pixels));
}

TEST(Logo, AMissingTooBigOrShortLogoLeavesTheBannersBlanksShowing) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::string pixels;  // what the 352 pixels should be
  };
  const std::string blank(352, '\xFF');
  const Case cases[] = {
      {"no logo file", std::nullopt, blank},
      {"a picture too big for the logo", raw(64, 64, 4096, 1), blank},
      {"only the header", bytes({32, 11}), blank},
      {"three pixels, then the end", bytes({32, 11, 4, 14, 2}),
       bytes({4, 14, 2}) + blank.substr(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    fs::create_directory(dir.file("rawfiler"));
    if (c.file) test::write_file(dir.file("rawfiler/brombel.raw"), *c.file);
    EXPECT_EQ(corner_after_start(dir.path()), over_black(c.pixels));
  }
}

}  // namespace
