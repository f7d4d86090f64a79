// The picture the display shows, and the one it showed last when the BIOS leaves mode
// 13h for the text screen: what a capture at the game's end takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/machine.h"
#include "platform/services.h"
#include "tests/support/scripted_host.h"

namespace {

// A picture of its own in every visible byte (and past them), and a DAC entry set
// through the ports to levels unlike the BIOS default's; `seed` tells two apart.
void draw_picture(pc::Machine& m, uint8_t seed) {
  for (size_t i = 0; i < m.vga_memory.size(); ++i) {
    m.vga_memory[i] = static_cast<uint8_t>(i * 7 + i / pc::kScreenWidth * 13 + seed);
  }
  m.dac.write_index(200);
  for (uint8_t level : {uint8_t(seed & 63), uint8_t(2), uint8_t(3)}) m.dac.write_data(level);
}

bool same_colours(const pc::Palette& a, const pc::Palette& b) {
  return std::equal(a.begin(), a.end(), b.begin(),
                    [](const pc::DacEntry& x, const pc::DacEntry& y) {
                      return x.red == y.red && x.green == y.green && x.blue == y.blue;
                    });
}

bool picture_is(const pc::PictureView& view, const pc::ShownPicture& expected) {
  return std::equal(view.pixels.begin(), view.pixels.end(), expected.pixels.begin()) &&
         same_colours(view.palette, expected.palette);
}

pc::ShownPicture as_shown(const pc::Machine& m) {
  pc::ShownPicture picture;
  std::copy_n(m.vga_memory.begin(), pc::kVisibleBytes, picture.pixels.begin());
  picture.palette = m.dac.palette();
  return picture;
}

TEST(LeavingMode13h, KeepsThePixelsAndColoursTheDisplayShowedAndClearsTheScreen) {
  test::ScriptedHost host;
  test::power_on_13h(host);
  pc::Machine& m = pc::machine();
  draw_picture(m, 1);
  const pc::ShownPicture seen = as_shown(m);
  EXPECT_FALSE(m.last_graphics.has_value()) << "nothing is kept while 13h is up";

  pc::bios_set_video_mode(0x0003);
  ASSERT_TRUE(m.last_graphics.has_value());
  EXPECT_TRUE(m.last_graphics->pixels == seen.pixels);
  EXPECT_TRUE(same_colours(m.last_graphics->palette, seen.palette));
  EXPECT_EQ(m.last_graphics->palette[200].red, 1);
  // The text screen is the console's: the picture is no longer in the card's memory.
  EXPECT_TRUE(
      std::all_of(m.vga_memory.begin(), m.vga_memory.end(), [](uint8_t b) { return b == 0; }));

  // Another text mode set leaves nothing new to keep.
  pc::bios_set_video_mode(0x0003);
  ASSERT_TRUE(m.last_graphics.has_value());
  EXPECT_TRUE(m.last_graphics->pixels == seen.pixels);
}

TEST(LeavingMode13h, Entering13hAgainStartsAFreshPictureAndTheNextLeaveKeepsThatOne) {
  test::ScriptedHost host;
  test::power_on_13h(host);
  pc::Machine& m = pc::machine();
  draw_picture(m, 1);
  const pc::ShownPicture first = as_shown(m);
  pc::bios_set_video_mode(0x0003);

  pc::bios_set_video_mode(0x0013);
  EXPECT_FALSE(m.last_graphics.has_value()) << "the display shows the window again";
  EXPECT_TRUE(
      std::all_of(m.vga_memory.begin(), m.vga_memory.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(same_colours(m.dac.palette(), pc::vga_default_palette()));

  draw_picture(m, 2);
  const pc::ShownPicture second = as_shown(m);
  ASSERT_FALSE(second.pixels == first.pixels);
  ASSERT_FALSE(same_colours(second.palette, first.palette));
  pc::bios_set_video_mode(0x0003);
  ASSERT_TRUE(m.last_graphics.has_value());
  EXPECT_TRUE(m.last_graphics->pixels == second.pixels);
  EXPECT_TRUE(same_colours(m.last_graphics->palette, second.palette));
}

TEST(ShownPicture, IsTheDisplaysOwnInMode13hAndTheKeptOneInTextAfterIt) {
  struct Case {
    const char* what;
    void (*since_power_on)(pc::Machine& m);  // the machine starts in text mode
    bool kept;  // a capture takes the kept picture, else the window as it stands
  };
  const Case cases[] = {
      {"in mode 13h",
       [](pc::Machine& m) {
         pc::bios_set_video_mode(0x13);
         draw_picture(m, 1);
       },
       false},
      // Bytes written into the window now are not what the display showed.
      {"in text mode after 13h",
       [](pc::Machine& m) {
         pc::bios_set_video_mode(0x13);
         draw_picture(m, 1);
         pc::bios_set_video_mode(0x03);
         draw_picture(m, 9);
       },
       true},
      {"in 13h set again after text",
       [](pc::Machine& m) {
         pc::bios_set_video_mode(0x13);
         draw_picture(m, 1);
         pc::bios_set_video_mode(0x03);
         pc::bios_set_video_mode(0x13);
         draw_picture(m, 9);
       },
       false},
      // Nothing was shown: what tools put in the window is what they get back.
      {"in text mode, never in 13h", [](pc::Machine& m) { draw_picture(m, 5); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedHost host;
    pc::reset_machine();
    pc::begin_run(host);
    pc::Machine& m = pc::machine();
    c.since_power_on(m);
    const pc::PictureView view = pc::shown_picture(m);
    EXPECT_EQ(picture_is(view, as_shown(m)), !c.kept);
    if (c.kept) {
      ASSERT_TRUE(m.last_graphics.has_value());
      EXPECT_TRUE(picture_is(view, *m.last_graphics));
    }
    pc::end_of_run();
  }
}

}  // namespace
