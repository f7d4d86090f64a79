// The dump's layout, which other tools and the page's tests read: the visible frame
// buffer, then the DAC's 6-bit levels, nothing converted.
#include "hosts/core/run/dump.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/core/files/dump_file.h"
#include "platform/machine.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

// A frame buffer where neighbouring pixels and rows differ, the bytes past the visible
// picture hold a value of their own, and the DAC's first and last entries were set
// through its ports to levels unlike the BIOS default's.
pc::Machine known_machine() {
  pc::Machine m;
  for (size_t i = 0; i < m.vga_memory.size(); ++i) {
    m.vga_memory[i] = static_cast<uint8_t>((i * 7 + i / pc::kScreenWidth * 13) & 0xFF);
  }
  m.vga_memory[0] = 0x11;
  m.vga_memory[pc::kVisibleBytes - 1] = 0x22;
  for (size_t i = pc::kVisibleBytes; i < m.vga_memory.size(); ++i) m.vga_memory[i] = 0xEE;
  m.dac.write_index(0);
  for (uint8_t level : {1, 2, 3}) m.dac.write_data(level);
  m.dac.write_index(255);
  for (uint8_t level : {61, 62, 63}) m.dac.write_data(level);
  return m;
}

TEST(Dump, IsTheVisibleFrameBufferThenTheDacsLevels) {
  const pc::Machine m = known_machine();
  std::array<uint8_t, kDumpBytes> dump{};
  dump.fill(0x5A);  // so a byte left unwritten shows
  fill_dump(m, dump);
  ASSERT_EQ(kDumpBytes, 64768u);

  struct Case {
    size_t offset;
    uint8_t value;
  };
  const Case cases[] = {
      {0, 0x11},                     // the top-left pixel
      {1, 7},                        // its right neighbour
      {320, (320 * 7 + 13) & 0xFF},  // row 1, column 0
      {63999, 0x22},                 // the bottom-right pixel
      // Offset 64,000 of the window (0xEE) is not the picture: the DAC starts there.
      {64000, 1},
      {64001, 2},
      {64002, 3},
      {64000 + 3 * 4, 42},  // entry 4, the BIOS red, 42 of 63
      {64000 + 3 * 4 + 1, 0},
      {64000 + 3 * 14 + 2, 21},  // entry 14, yellow's blue
      {64765, 61},
      {64766, 62},
      {64767, 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dump[c.offset], c.value) << "offset " << c.offset;
  }
  for (int i = 0; i < pc::kVisibleBytes; ++i) {
    ASSERT_EQ(dump[i], m.vga_memory[i]) << "offset " << i;
  }
  for (size_t k = 0; k < 256; ++k) {
    const pc::DacEntry& entry = m.dac.palette()[k];
    const size_t at = kDumpPaletteOffset + 3 * k;
    EXPECT_EQ(dump[at], entry.red) << "entry " << k;
    EXPECT_EQ(dump[at + 1], entry.green) << "entry " << k;
    EXPECT_EQ(dump[at + 2], entry.blue) << "entry " << k;
  }
}

TEST(Dump, TheFileHoldsTheSameBytesAndReplacesALargerOneWhole) {
  const pc::Machine m = known_machine();
  std::array<uint8_t, kDumpBytes> expected{};
  fill_dump(m, expected);
  test::TempDir dir;
  const std::string path = dir.file("frame.raw");
  test::write_file(path, std::string(100000, 'x'));
  std::string error;
  ASSERT_TRUE(write_dump(m, path, &error)) << error;
  EXPECT_EQ(test::read_file(path),
            std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"frame.raw"});  // no temporary file left
}

}  // namespace
}  // namespace host
