/*
 * The shown picture is encoded by libpng into a byte vector, and only a finished vector goes on to
 * be written, so a failed encoding leaves the target alone. libpng reports back through C
 * callbacks that share one PngSink: data is appended to its vector, and an error leaves its
 * message there and jumps back into encode_png, which returns false.
 */
#include "hosts/captures/picture.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <vector>

#include "platform/palette_rgb.h"

namespace host {

namespace {

struct PngSink {
  std::vector<uint8_t>* bytes;
  std::string message;  // libpng's own words when it gives up
};

extern "C" void png_sink_write(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes->insert(sink->bytes->end(), data, data + size);
}

// Given a null flush function, libpng would use its own, which takes the io pointer for a FILE*;
// hence an empty one.
extern "C" void png_sink_flush(png_structp) {}

extern "C" void png_sink_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  // Copied before the jump, because the text may lie in a stack buffer that the jump abandons.
  sink->message = message;
  // libpng requires that its error handler never return, so control goes back to the setjmp in
  // encode_png.
  png_longjmp(png, 1);
}

extern "C" void png_sink_warning(png_structp, png_const_charp) {}

// The PNG in memory. Everything with a destructor is made before setjmp, so the jump
// back from libpng's error handler skips none.
bool encode_png(const pc::Machine& machine, std::vector<uint8_t>* bytes, std::string* message) {
  bytes->reserve(pc::kVisibleBytes + 2048);  // room for even a picture that will not compress
  PngSink sink{bytes, {}};
  const pc::PictureView picture = pc::shown_picture(machine);
  std::array<png_color, 256> palette{};
  const pc::RgbPalette colours = pc::to_rgb(picture.palette);
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = png_color{colours[i].red, colours[i].green, colours[i].blue};
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, png_sink_error, png_sink_warning);
  if (png == nullptr) {
    *message = "libpng could not start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *message = "libpng could not start";
    return false;
  }
  // setjmp returns 0 when first called and 1 after an error's jump. png and info are set before it
  // and stay unchanged until they are destroyed, so both are still valid to free here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *message = sink.message.empty() ? "libpng failed" : sink.message;
    return false;
  }
  png_set_write_fn(png, &sink, png_sink_write, png_sink_flush);
  // Eight bits a pixel with a palette makes a PNG row one byte per pixel, the same layout as the
  // VGA's, so rows need no conversion.
  png_set_IHDR(png, info, pc::kScreenWidth, pc::kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    // Row 199 starts at byte 63,680 and ends at 64,000, the end of the visible picture.
    png_write_row(png, picture.pixels.data() + static_cast<size_t>(y) * pc::kScreenWidth);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The PNG's bytes; false, with *error naming `path`, when libpng gives up.
bool png_for(const pc::Machine& machine, const std::string& path, std::vector<uint8_t>* bytes,
             std::string* error) {
  std::string message;
  if (encode_png(machine, bytes, &message)) return true;
  *error = cannot_write(path, message);
  return false;
}

}  // namespace

bool write_screenshot_png(const pc::Machine& machine, const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  return png_for(machine, path, &bytes, error) && write_file_whole(path, bytes, error);
}

bool write_screenshot_png(const pc::Machine& machine, OutputFile& file, std::string* error) {
  std::vector<uint8_t> bytes;
  return png_for(machine, file.path(), &bytes, error) && file.write_whole(bytes, error);
}

}  // namespace host
