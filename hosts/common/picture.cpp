#include "hosts/common/picture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hosts/common/write_all.h"

namespace host {

namespace {

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write '" + path + "': " + reason;
}

// Creates a file next to `path` that no one else uses; -1 and errno on failure.
int create_temp_beside(const std::string& path, std::string* temp_path) {
  static uint32_t counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = path + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    // 0644 through the umask, as for any file the program creates.
    int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Puts `bytes` at `path` whole or not at all: written beside it, then renamed over it.
// Something that is not a plain file (a pipe, /dev/stdout) is written into directly,
// since replacing it would be wrong.
bool write_file_whole(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      *error = cannot_write(path, std::strerror(EISDIR));
      return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      *error = cannot_write(path, std::strerror(errno));
      return false;
    }
    bool ok = write_all(fd, bytes.data(), bytes.size());
    int saved = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      saved = errno;
    }
    if (!ok) *error = cannot_write(path, std::strerror(saved));
    return ok;
  }

  std::string temp_path;
  int fd = create_temp_beside(path, &temp_path);
  if (fd < 0) {
    *error = cannot_write(path, std::strerror(errno));
    return false;
  }
  bool ok = write_all(fd, bytes.data(), bytes.size());
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(temp_path.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp_path.c_str());
    *error = cannot_write(path, std::strerror(saved));
  }
  return ok;
}

struct PngSink {
  std::vector<uint8_t>* bytes;
  std::string message;  // libpng's own words when it gives up
};

extern "C" void png_sink_write(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes->insert(sink->bytes->end(), data, data + size);
}

extern "C" void png_sink_flush(png_structp) {}

extern "C" void png_sink_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  sink->message = message;
  png_longjmp(png, 1);
}

extern "C" void png_sink_warning(png_structp, png_const_charp) {}

// The PNG in memory. Everything with a destructor is made before setjmp, so the jump
// back from libpng's error handler skips none.
bool encode_png(const pc::Machine& machine, std::vector<uint8_t>* bytes, std::string* message) {
  bytes->reserve(pc::kVisibleBytes + 2048);  // room for even a picture that will not compress
  PngSink sink{bytes, {}};
  std::array<png_color, 256> palette{};
  const pc::Palette& dac = machine.dac.palette();
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = png_color{pc::dac_to_8bit(dac[i].red), pc::dac_to_8bit(dac[i].green),
                           pc::dac_to_8bit(dac[i].blue)};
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
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *message = sink.message.empty() ? "libpng failed" : sink.message;
    return false;
  }
  png_set_write_fn(png, &sink, png_sink_write, png_sink_flush);
  png_set_IHDR(png, info, pc::kScreenWidth, pc::kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    png_write_row(png, machine.vga_memory.data() + static_cast<size_t>(y) * pc::kScreenWidth);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_dump(const pc::Machine& machine, const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes(machine.vga_memory.begin(),
                             machine.vga_memory.begin() + pc::kVisibleBytes);
  bytes.reserve(kDumpBytes);
  for (const pc::DacEntry& entry : machine.dac.palette()) {
    bytes.push_back(entry.red);
    bytes.push_back(entry.green);
    bytes.push_back(entry.blue);
  }
  return write_file_whole(path, bytes, error);
}

bool write_screenshot_png(const pc::Machine& machine, const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string message;
  if (!encode_png(machine, &bytes, &message)) {
    *error = cannot_write(path, message);
    return false;
  }
  return write_file_whole(path, bytes, error);
}

bool check_writable(const std::string& path, std::string* error) {
  // O_EXCL tells a file made here from one that was there: only the former goes again.
  // O_NONBLOCK keeps a pipe with no reader from hanging the check.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return true;
  }
  if (errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = cannot_write(path, std::strerror(errno));
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace host
