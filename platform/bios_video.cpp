// int 10h, function 00h, and the console's text output, which in a graphics mode
// the BIOS draws into the frame buffer from its 8 x 8 character set.
#include <cstring>

#include "platform/font8x8.h"
#include "platform/machine.h"
#include "platform/services.h"

namespace pc {

namespace {

void clear_cell_rows(Machine& m, int first_row, int rows) {
  std::memset(m.vga_memory.data() + first_row * kGlyphSize * kScreenWidth, 0,
              static_cast<size_t>(rows) * kGlyphSize * kScreenWidth);
}

// Past the last row the BIOS scrolls the whole picture up by one character row.
void scroll_up(Machine& m) {
  constexpr int kRowBytes = kGlyphSize * kScreenWidth;
  std::memmove(m.vga_memory.data(), m.vga_memory.data() + kRowBytes, kVisibleBytes - kRowBytes);
  clear_cell_rows(m, kTextRows13h - 1, 1);
}

void new_line(Machine& m) {
  m.cursor_column = 0;
  if (++m.cursor_row == kTextRows13h) {
    scroll_up(m);
    m.cursor_row = kTextRows13h - 1;
  }
}

// The BIOS teletype writes the whole cell: the glyph in the text colour on black.
void draw_glyph(Machine& m, uint8_t code) {
  const Glyph& glyph = glyph_for(code);
  uint8_t* cell =
      m.vga_memory.data() + m.cursor_row * kGlyphSize * kScreenWidth + m.cursor_column * kGlyphSize;
  for (int row = 0; row < kGlyphSize; ++row) {
    for (int column = 0; column < kGlyphSize; ++column) {
      bool set = (glyph[row] & (0x80 >> column)) != 0;
      cell[row * kScreenWidth + column] = set ? kTextColour : 0;
    }
  }
}

void teletype_13h(Machine& m, uint8_t code) {
  switch (code) {
    case '\n':
      new_line(m);
      return;
    case '\r':
      m.cursor_column = 0;
      return;
    case '\b':
      if (m.cursor_column > 0) --m.cursor_column;
      return;
    case '\a':
      return;
    default:
      break;
  }
  draw_glyph(m, code);
  if (++m.cursor_column == kTextColumns13h) new_line(m);
}

}  // namespace

void bios_set_video_mode(uint16_t ax) {
  Machine& m = machine();
  uint8_t mode = ax & 0xFF;  // AH = 00h for every call the game makes
  if (mode == kModeGraphics) {
    m.last_graphics.reset();  // the display shows the window again, fresh
  } else if (m.video_mode == kModeGraphics) {
    // The player's last look at the game: the display moves on to the console, whose
    // page and font the BIOS now writes over the planes the picture was in.
    ShownPicture& kept = m.last_graphics.emplace();
    std::memcpy(kept.pixels.data(), m.vga_memory.data(), kVisibleBytes);
    kept.palette = m.dac.palette();
  }
  m.video_mode = mode;
  m.cursor_column = 0;
  m.cursor_row = 0;
  // Every mode set clears the screen (AL bit 7 would keep it; the game never sets it).
  m.vga_memory.fill(0);
  if (mode == kModeGraphics) m.dac.load(vga_default_palette());
  run().host->mode_changed(m);
}

void dos_write(const char* text) {
  Machine& m = machine();
  if (m.video_mode == kModeGraphics) {
    for (const char* p = text; *p != '\0'; ++p) teletype_13h(m, static_cast<uint8_t>(*p));
    return;
  }
  // The text console is the terminal the game was started from; a run nobody watches
  // has none.
  if (run().text_out == nullptr) return;
  std::fputs(text, run().text_out);
  std::fflush(run().text_out);
}

}  // namespace pc
