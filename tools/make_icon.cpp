// make_icon: draws the program's icons from the game's logo (see icon_art.h).
//
//   make_icon LOGO.raw OUTPUT_FOLDER
//
// writes, in OUTPUT_FOLDER,
//   hicolor/NxN/apps/brombel.png   for N = 16, 32, 48, 64, 128 and 256, the sizes of the
//                                  freedesktop.org hicolor theme, laid out as installed
//   window_icon.cpp                the 64 x 64 icon as the array tools/window_icon.h names
//
// A logo that cannot be read or does not fit gets "LOGO: what is wrong" on stderr and
// exit status 2; a file that cannot be written, exit status 1.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/icon_art.h"
#include "tools/window_icon.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kCannotWrite = 1;
constexpr int kHicolorSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kBytesPerLine = 16;  // of the array in window_icon.cpp

bool write_png(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

bool write_array(const std::filesystem::path& path, const std::vector<uint8_t>& rgba) {
  std::string text =
      "// Made by make_icon from rawfiler/brombel.raw: do not edit.\n"
      "#include \"tools/window_icon.h\"\n"
      "\n"
      "namespace host {\n"
      "\n"
      "// clang-format off\n"
      "const std::array<uint8_t, kWindowIconSize * kWindowIconSize * 4> kWindowIconRgba = {{\n";
  char hex[8];
  for (size_t i = 0; i < rgba.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%02x,", rgba[i]);
    text += i % kBytesPerLine == 0 ? "    " : " ";
    text += hex;
    if (i % kBytesPerLine == kBytesPerLine - 1) text += "\n";
  }
  text +=
      "}};\n"
      "// clang-format on\n"
      "\n"
      "}  // namespace host\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon LOGO.raw OUTPUT_FOLDER\n");
    return kBadInput;
  }
  const char* logo_path = argv[1];
  std::filesystem::path folder = argv[2];

  std::ifstream in(logo_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open: %s\n", logo_path, std::strerror(errno));
    return kBadInput;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  std::optional<icon::Bitmap> logo = icon::parse_raw_bitmap(bytes, &error);
  if (!logo.has_value()) {
    std::fprintf(stderr, "%s: %s\n", logo_path, error.c_str());
    return kBadInput;
  }
  const pc::RgbPalette palette = pc::to_rgb(pc::vga_default_palette());

  for (int size : kHicolorSizes) {
    std::vector<uint8_t> rgba = icon::draw_icon(*logo, palette, size);
    if (rgba.empty()) {
      std::fprintf(stderr, "%s: a %d x %d logo does not fit a %d pixel icon\n", logo_path,
                   logo->width, logo->height, size);
      return kBadInput;
    }
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path apps = folder / "hicolor" / name / "apps";
    std::error_code ec;
    std::filesystem::create_directories(apps, ec);
    if (ec) {
      std::fprintf(stderr, "make_icon: cannot make %s: %s\n", apps.c_str(), ec.message().c_str());
      return kCannotWrite;
    }
    if (!write_png(apps / "brombel.png", rgba, size)) return kCannotWrite;
    if (size == host::kWindowIconSize && !write_array(folder / "window_icon.cpp", rgba)) {
      return kCannotWrite;
    }
  }
  return 0;
}
