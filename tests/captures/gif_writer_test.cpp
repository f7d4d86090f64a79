// The GIF of a run, read back with giflib: its pictures, their timing and colours; and
// every file judged by gifsicle.
#include "hosts/captures/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/run_program.h"

namespace host {
namespace {

using Pixels = std::array<uint8_t, pc::kVisibleBytes>;

// left, top, width and height are the part of the screen this picture rewrites; delay_cs counts
// hundredths of a second.
struct Frame {
  int left, top, width, height;
  int delay_cs;
  int disposal;
  bool local_map;
  Pixels canvas;  // what a viewer shows once this picture is drawn (palette indices)
  std::array<uint8_t, 768> colours;  // the map the picture's pixels are in
};

// Copied out of giflib's structures, so it outlives the handle. Without a global map, `global`
// stays all zero.
struct ReadBack {
  int width = 0, height = 0;
  bool loops = false;
  std::array<uint8_t, 768> global{};
  std::vector<Frame> frames;
};

// Lays a map out as red, green, blue triples, the same layout colours_of() gives a DAC palette, so
// the two compare directly. The map must not be null; entries past its count stay zero.
std::array<uint8_t, 768> map_bytes(const ColorMapObject* map) {
  std::array<uint8_t, 768> bytes{};
  for (int i = 0; i < map->ColorCount && i < 256; ++i) {
    bytes[3 * i] = map->Colors[i].Red;
    bytes[3 * i + 1] = map->Colors[i].Green;
    bytes[3 * i + 2] = map->Colors[i].Blue;
  }
  return bytes;
}

// gifsicle reads the whole file and says nothing but its summary.
void expect_gifsicle_passes(const std::string& path) {
  test::ProgramResult info = test::run_program({BROMBEL_GIFSICLE, "--info", path}, ".");
  EXPECT_EQ(info.exit_status, 0) << info.err;
  EXPECT_EQ(info.err, "") << path;
  EXPECT_NE(info.out.find("320x200"), std::string::npos) << info.out;
}

ReadBack read_gif(const std::string& path) {
  expect_gifsicle_passes(path);
  ReadBack back;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return back;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  back.width = gif->SWidth;
  back.height = gif->SHeight;
  if (gif->SColorMap != nullptr) back.global = map_bytes(gif->SColorMap);
  // One canvas serves the whole file: each picture is painted over what the ones before it left,
  // so a small rectangle still yields a full screen to compare.
  Pixels canvas{};
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The looping extension names itself in 11 bytes, an 8-byte identifier and a 3-byte code.
      // Only its presence is recorded, not the loop count.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        back.loops = true;
      }
    }
    // Zeroed because giflib leaves it alone when the picture has no graphics control block; delay
    // and disposal then read as 0.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        // RasterBits holds only the picture's own rectangle, so the source steps by its width and
        // the target by the screen's. No transparent index is honoured.
        canvas[(d.Top + y) * pc::kScreenWidth + d.Left + x] = image.RasterBits[y * d.Width + x];
      }
    }
    back.frames.push_back(Frame{d.Left, d.Top, d.Width, d.Height, control.DelayTime,
                                control.DisposalMode, d.ColorMap != nullptr, canvas,
                                map_bytes(d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap)});
  }
  DGifCloseFile(gif, &error);
  return back;
}

// The machine in mode 13h with the BIOS palette and a black screen.
pc::Machine& graphics_machine() {
  pc::reset_machine();
  pc::Machine& machine = pc::machine();
  machine.video_mode = pc::kModeGraphics;
  machine.dac.load(pc::vga_default_palette());
  machine.vga_memory.fill(0);
  return machine;
}

// What a palette should look like in the file: the DAC's 6-bit levels widened to 8 bits, so 63
// becomes 255.
std::array<uint8_t, 768> colours_of(const pc::Palette& palette) {
  std::array<uint8_t, 768> bytes{};
  for (size_t i = 0; i < palette.size(); ++i) {
    bytes[3 * i] = pc::dac_to_8bit(palette[i].red);
    bytes[3 * i + 1] = pc::dac_to_8bit(palette[i].green);
    bytes[3 * i + 2] = pc::dac_to_8bit(palette[i].blue);
  }
  return bytes;
}

Pixels visible(const pc::Machine& machine) {
  Pixels pixels{};
  std::copy_n(machine.vga_memory.begin(), pixels.size(), pixels.begin());
  return pixels;
}

// Runs refreshes 0 .. count - 1, calling `draw` before each, and reads the file back.
ReadBack record(int count, const std::function<void(pc::Machine&, int)>& draw,
                std::vector<Pixels>* shown = nullptr) {
  test::TempDir dir;
  pc::Machine& machine = graphics_machine();
  GifWriter gif;
  RefreshSink& display = gif;  // as a host's session hands it the refreshes
  std::string error;
  EXPECT_TRUE(gif.open(dir.file("run.gif"), &error)) << error;
  for (int refresh = 0; refresh < count; ++refresh) {
    // Drawing comes before presenting, so a refresh already shows its own change.
    draw(machine, refresh);
    if (shown != nullptr) shown->push_back(visible(machine));
    display.present(static_cast<uint64_t>(refresh), machine);
  }
  // The file is read only after close() has ended it, and before `dir` goes out of scope.
  EXPECT_TRUE(gif.close(&error)) << error;
  return read_gif(dir.file("run.gif"));
}

// A refresh lasts 1/70 s, so two last 2.857 cs, which a whole number cannot hold. The delays are
// differences of rounded start times: refreshes 0, 2, 4, 6 and 8 start at 0, 3, 6, 9 and 11 cs,
// giving 3, 3, 3, 2 without drift.
TEST(GifWriterTest, EverySecondRefreshIsAPictureAndTheDelaysAverageExactly35PerSecond) {
  std::vector<Pixels> shown;
  ReadBack gif = record(
      28, [](pc::Machine& m, int refresh) { m.vga_memory[static_cast<size_t>(refresh)] = 7; },
      &shown);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.frames.size(), 14u);
  std::vector<int> delays;
  for (const Frame& frame : gif.frames) delays.push_back(frame.delay_cs);
  EXPECT_EQ(delays, (std::vector<int>{3, 3, 3, 2, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3}));
  EXPECT_EQ(std::accumulate(delays.begin(), delays.end(), 0), 40);  // 28 refreshes = 0.4 s
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    EXPECT_EQ(gif.frames[i].canvas, shown[2 * i]) << "picture " << i;
    EXPECT_EQ(gif.frames[i].disposal, DISPOSE_DO_NOT);
  }
}

// Only refreshes 0 and 8 bring anything new; the pictures due in between add their time to the one
// already showing.
TEST(GifWriterTest, WritesOnlyTheChangedRectangleAndLengthensAStillPicture) {
  ReadBack gif = record(12, [](pc::Machine& m, int refresh) {
    if (refresh == 0) std::fill_n(m.vga_memory.begin(), 320 * 20, 4);
    if (refresh == 8) {
      m.vga_memory[50 * 320 + 100] = 14;
      m.vga_memory[60 * 320 + 130] = 1;
    }
  });
  ASSERT_EQ(gif.frames.size(), 2u);
  const Frame& first = gif.frames[0];
  EXPECT_EQ((std::vector<int>{first.left, first.top, first.width, first.height}),
            (std::vector<int>{0, 0, 320, 200}));
  EXPECT_EQ(first.delay_cs, 11);  // refreshes 0 to 8: 8 / 70 s
  // The changed pixels (100, 50) and (130, 60) span 130 - 100 + 1 = 31 columns and 60 - 50 + 1 =
  // 11 rows.
  const Frame& second = gif.frames[1];
  EXPECT_EQ((std::vector<int>{second.left, second.top, second.width, second.height}),
            (std::vector<int>{100, 50, 31, 11}));
  EXPECT_EQ(second.canvas[50 * 320 + 100], 14);
  EXPECT_EQ(second.canvas[60 * 320 + 130], 1);
  // The last pixel of the band filled at refresh 0 lies outside the second rectangle and must
  // survive it.
  EXPECT_EQ(second.canvas[19 * 320 + 319], 4);
}

// Pixels already drawn keep the colours they were drawn in, so after a palette change a small
// rectangle would leave the rest of the screen in the old ones.
TEST(GifWriterTest, TheFirstPaletteIsTheGlobalMapAndAChangedOneComesWithTheWholePicture) {
  pc::Palette bright = pc::vga_default_palette();
  bright[200] = pc::DacEntry{63, 32, 0};
  ReadBack gif = record(6, [&](pc::Machine& m, int refresh) {
    m.vga_memory[static_cast<size_t>(refresh)] = 200;
    if (refresh == 2) m.dac.load(bright);
    if (refresh == 4) {
      // Back through the DAC's ports, as the game itself changes colours.
      const pc::DacEntry& entry = pc::vga_default_palette()[200];
      // One index write, then red, green and blue in turn. Entry 200 gets its first values back,
      // so the palette equals the global map by content although the DAC was written since.
      m.dac.write_index(200);
      for (uint8_t level : {entry.red, entry.green, entry.blue}) m.dac.write_data(level);
    }
  });
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.global, colours_of(pc::vga_default_palette()));
  EXPECT_FALSE(gif.frames[0].local_map);
  EXPECT_TRUE(gif.frames[1].local_map);
  EXPECT_EQ(gif.frames[1].colours, colours_of(bright));
  EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 320 * 200);
  // Back in the first colours: the global map again, and again the whole picture.
  EXPECT_FALSE(gif.frames[2].local_map);
  EXPECT_EQ(gif.frames[2].width * gif.frames[2].height, 320 * 200);
}

// A run of text mode alone still gives one picture, an all-zero screen. In the second run pixel 0
// is already 9 when graphics begin at refresh 3 and does not change after that, hence one picture
// again.
TEST(GifWriterTest, RefreshesOutsideMode13hAreLeftOutAndAnEmptyRunIsStillAGif) {
  ReadBack text_only = record(6, [](pc::Machine& m, int) { m.video_mode = pc::kModeText; });
  ASSERT_EQ(text_only.frames.size(), 1u);
  EXPECT_EQ(text_only.frames[0].canvas, Pixels{});

  ReadBack from_graphics = record(6, [](pc::Machine& m, int refresh) {
    m.video_mode = refresh < 3 ? pc::kModeText : pc::kModeGraphics;
    m.vga_memory[0] = 9;
  });
  ASSERT_EQ(from_graphics.frames.size(), 1u);
  EXPECT_EQ(from_graphics.frames[0].canvas[0], 9);
}

TEST(GifWriterTest, ARefreshSkippedByTheHostStillKeepsTheClock) {
  test::TempDir dir;
  pc::Machine& machine = graphics_machine();
  GifWriter gif;
  std::string error;
  ASSERT_TRUE(gif.open(dir.file("run.gif"), &error)) << error;
  for (uint64_t refresh : {0, 3, 5, 6, 13, 14}) {  // a window that fell behind now and then
    machine.vga_memory[refresh] = 2;
    gif.present(refresh, machine);
  }
  ASSERT_TRUE(gif.close(&error)) << error;
  ReadBack back = read_gif(dir.file("run.gif"));
  std::vector<int> delays;
  for (const Frame& frame : back.frames) delays.push_back(frame.delay_cs);
  // Pictures shown at refreshes 0, 3, 5 (4 was not shown), 6, 13 and 14 start with
  // their two refreshes, 0, 2, 4, 6, 12 and 14: at 0, 3, 6, 9, 17 and 20 cs, the last
  // lasting until refresh 16, 23 cs. At its own refresh 13 (19 cs) the picture before
  // 14 would last a hundredth, which a viewer stretches to ten.
  EXPECT_EQ(delays, (std::vector<int>{3, 3, 3, 8, 3, 3}));
}

// A GIF delay is 16 bits of hundredths, at most 655.35 s: a picture shown longer is
// written again, as one unchanged pixel, until the delays add up to the time it was
// shown. Held on the screen, or shown once by a host that then showed nothing for 700 s.
TEST(GifWriterTest, APictureShownPast655SecondsIsWrittenAgainUntilTheDelaysAddUp) {
  constexpr uint64_t kChange = 700 * 70;  // the refresh 700 s in
  for (uint64_t step : {uint64_t{2}, kChange}) {
    SCOPED_TRACE(step == 2 ? "held on the screen" : "nothing shown for 700 s");
    test::TempDir dir;
    pc::Machine& machine = graphics_machine();
    machine.vga_memory[0] = 6;
    GifWriter gif;
    std::string error;
    ASSERT_TRUE(gif.open(dir.file("still.gif"), &error)) << error;
    for (uint64_t refresh = 0; refresh <= kChange; refresh += step) {
      if (refresh == kChange) machine.vga_memory[500] = 9;
      gif.present(refresh, machine);
    }
    ASSERT_TRUE(gif.close(&error)) << error;
    ReadBack back = read_gif(dir.file("still.gif"));
    ASSERT_GE(back.frames.size(), 3u);
    int total_cs = 0;
    for (size_t i = 0; i < back.frames.size(); ++i) {
      const Frame& frame = back.frames[i];
      const bool last = i + 1 == back.frames.size();
      EXPECT_LE(frame.delay_cs, 0xffff) << "picture " << i;
      EXPECT_GE(frame.width * frame.height, 1) << "picture " << i;
      EXPECT_EQ(frame.canvas[500], last ? 9 : 0) << "picture " << i;
      EXPECT_EQ(frame.canvas[0], 6) << "picture " << i;
      if (i > 0 && !last) {
        EXPECT_EQ((std::vector<int>{frame.width, frame.height}), (std::vector<int>{1, 1}));
      }
      total_cs += frame.delay_cs;
    }
    // The change at 70000 cs, lasting until refresh 49002: 70002.86 cs, the nearest 70003.
    EXPECT_EQ(total_cs - back.frames.back().delay_cs, 70000);
    EXPECT_EQ(total_cs, 70003);
  }
}

// What a viewer shows after each picture of a GIF of any size, as palette indices.
std::vector<std::vector<uint8_t>> read_canvases(const std::string& path, int* width, int* height) {
  std::vector<std::vector<uint8_t>> canvases;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return canvases;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  *width = gif->SWidth;
  *height = gif->SHeight;
  std::vector<uint8_t> canvas(static_cast<size_t>(*width * *height));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
    EXPECT_LE(d.Left + d.Width, *width);
    EXPECT_LE(d.Top + d.Height, *height);
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        canvas[static_cast<size_t>((d.Top + y) * *width + d.Left + x)] =
            gif->SavedImages[i].RasterBits[y * d.Width + x];
      }
    }
    canvases.push_back(canvas);
  }
  DGifCloseFile(gif, &error);
  return canvases;
}

// The VGA's picture as a screen of `width` x `height` shows it: each pixel the nearest
// of the VGA's.
std::vector<uint8_t> shown_at(const Pixels& vga, int width, int height) {
  std::vector<uint8_t> shown;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      shown.push_back(vga[static_cast<size_t>(y * 200 / height * 320 + x * 320 / width)]);
    }
  }
  return shown;
}

TEST(GifWriterTest, AScaledGifShowsEachPixelAsTheBlockTheScreenShowsInEveryPicture) {
  struct Case {
    int scale;
    bool square_pixels;
    int width, height;
  };
  for (const Case& c : {Case{1, false, 320, 240}, Case{2, false, 640, 480}, Case{3, true, 960, 600},
                        Case{0, false, 320, 200}}) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(gif_shape(c.scale, c.square_pixels), (GifShape{c.width, c.height}));
    test::TempDir dir;
    pc::Machine& machine = graphics_machine();
    GifWriter gif(gif_shape(c.scale, c.square_pixels));
    std::string error;
    ASSERT_TRUE(gif.open(dir.file("run.gif"), &error)) << error;
    // A whole picture, then small changes whose rows end where the scaling gives a
    // pixel two rows of the GIF or three, and one in the last row and column.
    std::vector<Pixels> shown;
    uint32_t seed = 99;
    for (uint64_t refresh = 0; refresh < 12; refresh += 2) {
      if (refresh == 0) {
        for (uint8_t& pixel : machine.vga_memory)
          pixel = (seed = seed * 1103515245u + 12345u) >> 24;
      }
      const size_t n = refresh / 2;
      machine.vga_memory[(n * 7 + 1) * 320 + n * 31 % 320] ^= 0x0f;
      machine.vga_memory[(n * 11 + 3) * 320 + n * 53 % 320] ^= 0xf0;
      if (refresh == 10) machine.vga_memory[pc::kVisibleBytes - 1] ^= 0x55;
      shown.push_back(visible(machine));
      gif.present(refresh, machine);
    }
    ASSERT_TRUE(gif.close(&error)) << error;
    test::ProgramResult info =
        test::run_program({BROMBEL_GIFSICLE, "--info", dir.file("run.gif")}, ".");
    EXPECT_EQ(info.err, "");
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> canvases =
        read_canvases(dir.file("run.gif"), &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    ASSERT_EQ(canvases.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_TRUE(canvases[i] == shown_at(shown[i], c.width, c.height)) << "picture " << i;
    }
  }
}

// /dev/full opens like a file but fails writes with ENOSPC, so the error arises after open() has
// succeeded and must be kept until close(), with the path and the cause.
TEST(GifWriterTest, AFailedWriteIsReportedAtClose) {
  pc::Machine& machine = graphics_machine();
  GifWriter gif;
  std::string error;
  ASSERT_TRUE(gif.open("/dev/full", &error)) << error;
  for (uint64_t refresh = 0; refresh < 40; ++refresh) {
    machine.vga_memory[refresh * 1000] = 3;
    gif.present(refresh, machine);
  }
  EXPECT_FALSE(gif.close(&error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

// What a viewer shows, as colours: the picture's indices through the map it came with.
std::vector<pc::Rgb> seen_colours(const Frame& frame) {
  std::vector<pc::Rgb> colours;
  for (uint8_t index : frame.canvas) {
    colours.push_back(pc::Rgb{frame.colours[3 * index], frame.colours[3 * index + 1],
                              frame.colours[3 * index + 2]});
  }
  return colours;
}

// What the display showed, as colours: the VGA's indices through the DAC.
std::vector<pc::Rgb> shown_colours(const pc::Machine& machine) {
  std::vector<pc::Rgb> colours;
  for (size_t i = 0; i < pc::kVisibleBytes; ++i) {
    colours.push_back(pc::to_rgb(machine.dac.palette()[machine.vga_memory[i]]));
  }
  return colours;
}

TEST(GifWriterTest, NoisePicturesFillTheCodeTableAgainAndAgainAndReadBackAsTheDisplayShowedThem) {
  // Noise makes a new string at almost every pixel: the table fills, codes grow to 12
  // bits and clear, many times a picture; a few pixels left alone, a few runs long.
  uint32_t seed = 12345;
  // The comma operator steps the generator, then returns its upper 16 bits; the lower bits of such
  // a generator repeat early. The fixed seed makes every run the same.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  std::vector<std::vector<pc::Rgb>> shown;
  ReadBack gif = record(10, [&](pc::Machine& m, int refresh) {
    for (size_t i = 0; i < pc::kVisibleBytes; ++i) {
      uint32_t r = next();
      // Refreshes 2 and 6 keep their first 20000 pixels, so the changed part does not start at the
      // top.
      if (refresh % 4 == 2 && i < 20000) continue;
      // About one value in seven is 255. The rest spread over 256 values up to refresh 5, and over
      // just 0, 1 and 2 from refresh 6 on, where strings repeat and grow longer.
      m.vga_memory[i] = static_cast<uint8_t>(r % 7 == 0 ? 255 : r % (refresh + 2 < 8 ? 256 : 3));
    }
    if (refresh == 4) {
      pc::Palette changed = pc::vga_default_palette();
      for (pc::DacEntry& entry : changed) {
        entry = pc::DacEntry{static_cast<uint8_t>(next() % 64), static_cast<uint8_t>(next() % 64),
                             static_cast<uint8_t>(next() % 64)};
      }
      m.dac.load(changed);
    }
    if (refresh % 2 == 0) shown.push_back(shown_colours(m));
  });
  ASSERT_EQ(gif.frames.size(), shown.size());
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    EXPECT_TRUE(seen_colours(gif.frames[i]) == shown[i]) << "picture " << i;
  }
  EXPECT_TRUE(gif.frames[2].local_map);
}

// One encoder makes both files, so nothing of the first run, such as its clock or its last screen,
// may leak into the second.
TEST(GifWriterTest, TheEncoderMakesOneWholeGifAfterAnotherInMemory) {
  test::TempDir dir;
  GifEncoder encoder;
  std::vector<std::string> gifs;
  for (uint8_t colour : {5, 9}) {
    pc::Machine& machine = graphics_machine();  // a fresh machine: its DAC counts again
    for (uint64_t refresh = 0; refresh < 6; ++refresh) {
      machine.vga_memory[refresh * 321] = colour;
      encoder.present(refresh, machine);
    }
    encoder.finish();
    gifs.push_back(encoder.bytes());
    encoder.bytes().clear();
  }
  for (size_t i = 0; i < gifs.size(); ++i) {
    const std::string path = dir.file("gif" + std::to_string(i) + ".gif");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << gifs[i];
    ReadBack back = read_gif(path);
    ASSERT_EQ(back.frames.size(), 3u) << path;
    // The last of the three pictures is refresh 4, so its pixel is the newest one to be seen; the
    // pixel of refresh 5 gets no picture.
    EXPECT_EQ(back.frames.back().canvas[4 * 321], i == 0 ? 5 : 9) << path;
    EXPECT_EQ(back.global, colours_of(pc::vga_default_palette()));
  }
}

}  // namespace
}  // namespace host
