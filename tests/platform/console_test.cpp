// The console: text drawn into mode 13h in 8 x 8 cells, or written to the terminal
// in text mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/font8x8.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "tests/support/scripted_host.h"

namespace {

// Whether the cell at (column, row) shows exactly `code`'s glyph in the text colour.
bool cell_shows(int column, int row, uint8_t code) {
  const pc::Glyph& glyph = pc::glyph_for(code);
  const auto& vga = pc::machine().vga_memory;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool set = (glyph[y] & (0x80 >> x)) != 0;
      uint8_t pixel = vga[(row * 8 + y) * 320 + column * 8 + x];
      if (pixel != (set ? pc::kTextColour : 0)) return false;
    }
  }
  return true;
}

class Console13h : public ::testing::Test {
 protected:
  void SetUp() override { test::power_on_13h(host); }
  test::ScriptedHost host;
};

TEST_F(Console13h, TextColourIsNoneOfTheGamesColours) {
  for (int taken : {0, 1, 4, 14}) EXPECT_NE(pc::kTextColour, taken);
  EXPECT_LT(pc::kTextColour, 128);
}

TEST_F(Console13h, DrawsEachCharacterInItsCellFromTheTopLeft) {
  pc::dos_write("  Hi!");
  EXPECT_TRUE(cell_shows(0, 0, ' '));
  EXPECT_TRUE(cell_shows(2, 0, 'H'));
  EXPECT_TRUE(cell_shows(3, 0, 'i'));
  EXPECT_TRUE(cell_shows(4, 0, '!'));
  EXPECT_EQ(pc::machine().cursor_column, 5);
  // Nothing below the first character row was touched.
  const auto& vga = pc::machine().vga_memory;
  for (int offset = 8 * 320; offset < pc::kVgaWindowBytes; ++offset) ASSERT_EQ(vga[offset], 0);
}

TEST_F(Console13h, LineFeedStartsTheNextRowAndFortyColumnsWrap) {
  pc::dos_write("A\nB");
  EXPECT_TRUE(cell_shows(0, 0, 'A'));
  EXPECT_TRUE(cell_shows(0, 1, 'B'));
  pc::dos_write("\n");
  pc::dos_write(std::string(41, 'x').c_str());
  EXPECT_TRUE(cell_shows(39, 2, 'x'));
  EXPECT_TRUE(cell_shows(0, 3, 'x'));
  EXPECT_EQ(pc::machine().cursor_row, 3);
  EXPECT_EQ(pc::machine().cursor_column, 1);
}

TEST_F(Console13h, PastTheLastRowTheScreenScrollsUp) {
  pc::dos_write("T");
  for (int i = 0; i < 25; ++i) pc::dos_write("\n");
  pc::dos_write("Z");
  EXPECT_EQ(pc::machine().cursor_row, 24);
  EXPECT_TRUE(cell_shows(0, 24, 'Z'));
  EXPECT_TRUE(cell_shows(0, 0, ' '));  // the T scrolled off the top
}

TEST(ConsoleText, ModeThreeWritesToTheTerminalAtOnce) {
  test::ScriptedHost host;
  test::power_on_13h(host);
  FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  pc::run().text_out = terminal;
  pc::bios_set_video_mode(3);
  pc::dos_write("no line end");
  // Unbuffered: the bytes are in the file before anything else happens.
  std::rewind(terminal);
  char text[32] = {};
  size_t got = std::fread(text, 1, sizeof text - 1, terminal);
  EXPECT_EQ(std::string(text, got), "no line end");
  EXPECT_EQ(pc::machine().vga_memory[0], 0);
  pc::run().text_out = stdout;
  std::fclose(terminal);
}

}  // namespace
