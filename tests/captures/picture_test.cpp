/*
 * Checks the two writers that turn the machine into a file, a PNG screenshot and a dump, against
 * real files in a folder made for each test. For the PNG, the machine is filled with known pixels
 * and colours, written out, decoded again with libpng and compared entry by entry and pixel by
 * pixel. For failures, both writers go through the same table of calls, and the error text and the
 * folder's contents are checked after each one. The machine is shared by the whole process, so the
 * fixture resets it before and after each test.
 */
#include "hosts/captures/picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/core/files/dump_file.h"
#include "hosts/core/run/dump.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

using test::FileSizeLimit;
using test::folder_entries;
using test::read_file;
using test::TempDir;
using test::write_file;

struct DecodedPng {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

// Reads a PNG as it is stored: no expansion of the palette, so the indices stay.
bool decode_png(const std::string& path, DecodedPng* out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so the calls below need no checks of their own.
  // The jump has to be set before the first of them; both the read struct and the file are
  // released on this path too.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out->width, &out->height, &out->bit_depth, &out->color_type, nullptr,
               nullptr, nullptr);
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to libpng's info struct, so they are copied before it is destroyed. Without
  // a PLTE chunk the palette stays empty.
  if (png_get_PLTE(png, info, &colours, &count) != 0) out->palette.assign(colours, colours + count);
  size_t row_bytes = png_get_rowbytes(png, info);
  out->pixels.resize(row_bytes * out->height);
  for (png_uint_32 y = 0; y < out->height; ++y) {
    png_read_row(png, out->pixels.data() + y * row_bytes, nullptr);
  }
  // Reads on to the end of the file, so that damage after the last row also counts as a failure.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

class PictureTest : public testing::Test {
 protected:
  void SetUp() override {
    pc::reset_machine();
    std::string pattern = (std::filesystem::temp_directory_path() / "picture_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    // Set only once the folder exists: mkdtemp fills in the X's in place, and an empty name tells
    // TearDown that there is nothing to remove.
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    pc::reset_machine();
  }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }

  // A frame buffer where neighbouring pixels and rows differ, and the bytes past the
  // visible picture hold values of their own.
  static void fill_pattern(pc::Machine& m) {
    for (size_t i = 0; i < m.vga_memory.size(); ++i) {
      // One pixel to the right adds 7; one row down adds 320 * 7 + 13 = 2253, which is 205 in a
      // byte. A shifted or repeated row therefore shows up.
      m.vga_memory[i] = static_cast<uint8_t>((i * 7 + i / pc::kScreenWidth * 13) & 0xFF);
    }
    // The first and last visible pixels leave the pattern, which would give them 0 and 20, so an
    // error at either end stands out.
    m.vga_memory[0] = 0x11;
    m.vga_memory[pc::kVisibleBytes - 1] = 0x22;
    for (size_t i = pc::kVisibleBytes; i < m.vga_memory.size(); ++i) m.vga_memory[i] = 0xEE;
  }

  std::string dir_;
};

TEST_F(PictureTest, ScreenshotIsAPalettedPngOfTheFrameBufferInTheDacsColours) {
  pc::Machine& m = pc::machine();
  fill_pattern(m);
  // The index is set once, then the three levels go in as red, green and blue of entry 7. Level 32
  // of 63 must come out as 130 of 255.
  m.dac.write_index(7);
  for (uint8_t level : {63, 0, 32}) m.dac.write_data(level);

  std::string path = file("shot.png");
  std::string error;
  ASSERT_TRUE(write_screenshot_png(m, path, &error)) << error;
  DecodedPng png;
  ASSERT_TRUE(decode_png(path, &png));
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bit_depth, 8);
  ASSERT_EQ(png.palette.size(), 256u);

  // The default palette's red, 42 of 63, is 170 of 255.
  EXPECT_EQ(png.palette[4].red, 170);
  EXPECT_EQ(png.palette[4].green, 0);
  EXPECT_EQ(png.palette[4].blue, 0);
  EXPECT_EQ(png.palette[7].red, 255);
  EXPECT_EQ(png.palette[7].green, 0);
  EXPECT_EQ(png.palette[7].blue, 130);
  const pc::Palette& dac = m.dac.palette();
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(png.palette[k].red, pc::dac_to_8bit(dac[k].red)) << "entry " << k;
    EXPECT_EQ(png.palette[k].green, pc::dac_to_8bit(dac[k].green)) << "entry " << k;
    EXPECT_EQ(png.palette[k].blue, pc::dac_to_8bit(dac[k].blue)) << "entry " << k;
  }

  // Stops the test on a wrong size, as the loop below indexes both buffers up to 320 * 200 =
  // 64000.
  ASSERT_EQ(png.pixels.size(), static_cast<size_t>(pc::kVisibleBytes));
  for (int i = 0; i < pc::kVisibleBytes; ++i) {
    ASSERT_EQ(png.pixels[i], m.vga_memory[i]) << "pixel " << i;
  }
  // The picture alone may remain, with no temporary file beside it.
  EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"shot.png"});
}

using Writer = std::function<bool(const pc::Machine&, const std::string&, std::string*)>;
using PathWriter = bool (*)(const pc::Machine&, const std::string&, std::string*);

struct NamedWriter {
  const char* name;
  Writer write;
};

// The casts name the signature that takes a path, since std::function cannot pick one from a set
// of overloads.
const NamedWriter kWriters[] = {
    {"write_dump", static_cast<PathWriter>(write_dump)},
    {"write_screenshot_png", static_cast<PathWriter>(write_screenshot_png)},
};

TEST_F(PictureTest, WritersRefuseUnwritablePathsAndLeaveNothingBehind) {
  std::filesystem::create_directory(file("taken"));
  struct Case {
    std::string path;
    int error_number;
  };
  const Case cases[] = {
      {file("missing/out.bin"), ENOENT},
      {file("taken"), EISDIR},  // a folder stands where the file would go
  };
  for (const NamedWriter& writer : kWriters) {
    for (const Case& c : cases) {
      std::string error;
      EXPECT_FALSE(writer.write(pc::machine(), c.path, &error)) << writer.name << " " << c.path;
      // The whole message is compared, so the reason must be that of the failure itself and not of
      // some later clean-up call.
      EXPECT_EQ(error, "cannot write '" + c.path + "': " + std::strerror(c.error_number))
          << writer.name;
      EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"taken"})
          << writer.name << " " << c.path;
      EXPECT_TRUE(folder_entries(file("taken")).empty()) << writer.name;
    }
  }
}

// A write that fails half way leaves the old file as it was and no part-written file.
TEST_F(PictureTest, WritersThatFailHalfWayLeaveTheOldFileAlone) {
  std::string old_path = file("old.bin");
  write_file(old_path, "the previous picture");
  for (const NamedWriter& writer : kWriters) {
    // One path replaces an existing file and the other would create a new one; old.bin must
    // survive both, for each writer in turn.
    for (const std::string& path : {old_path, file("new.bin")}) {
      std::string error;
      bool written = false;
      {
        // The limit lasts only for this block, so it is gone before the results are checked.
        FileSizeLimit limit(100);  // the palette alone is larger
        ASSERT_TRUE(limit.active());
        written = writer.write(pc::machine(), path, &error);
      }
      EXPECT_FALSE(written) << writer.name << " " << path;
      EXPECT_EQ(error, "cannot write '" + path + "': " + std::strerror(EFBIG)) << writer.name;
      EXPECT_EQ(read_file(old_path), "the previous picture") << writer.name;
      EXPECT_EQ(folder_entries(dir_), std::vector<std::string>{"old.bin"})
          << writer.name << " " << path;
    }
  }
}

}  // namespace
}  // namespace host
