#include "hosts/captures/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hosts/core/files/output_file.h"
#include "platform/refresh.h"

namespace host {

namespace {

constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
constexpr int kColourBits = 8;
// A GIF delay is 16 bits of hundredths; a picture shown longer is written again.
constexpr uint64_t kMaxDelayCs = 60000;

// The hundredth of a second nearest to the start of refresh `refresh`.
uint64_t refresh_cs(uint64_t refresh) {
  constexpr uint64_t kHz = pc::RefreshTiming::kRefreshHz;
  return (refresh * 100 + kHz / 2) / kHz;
}

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel that differs; empty when none does.
Rect changed_rect(const std::array<uint8_t, pc::kVisibleBytes>& a,
                  const std::array<uint8_t, pc::kVisibleBytes>& b) {
  int top = kHeight, bottom = -1, left = kWidth, right = -1;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row_a = a.data() + y * kWidth;
    const uint8_t* row_b = b.data() + y * kWidth;
    if (std::memcmp(row_a, row_b, kWidth) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int x = 0;
    while (row_a[x] == row_b[x]) ++x;
    left = std::min(left, x);
    x = kWidth - 1;
    while (row_a[x] == row_b[x]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return Rect{};
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

ColorMapObject* make_map(const pc::RgbPalette& colours) {
  GifColorType entries[256];
  for (size_t i = 0; i < colours.size(); ++i) {
    entries[i] = GifColorType{colours[i].red, colours[i].green, colours[i].blue};
  }
  return GifMakeMapObject(256, entries);
}

}  // namespace

GifWriter::~GifWriter() {
  std::string ignored;
  close(&ignored);
}

bool GifWriter::open(const std::string& path, std::string* error) {
  std::string ignored;
  close(&ignored);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = cannot_write(path, std::strerror(errno));
    return false;
  }
  int gif_error = 0;
  gif_ = EGifOpenFileHandle(fd, &gif_error);  // from here on giflib owns the descriptor
  if (gif_ == nullptr) {
    ::close(fd);
    *error = cannot_write(path, GifErrorString(gif_error));
    return false;
  }
  EGifSetGifVersion(gif_, true);  // GIF89a: delays and the loop need its extensions
  path_ = path;
  error_.clear();
  header_written_ = false;
  pending_refresh_.reset();
  next_refresh_ = 0;
  dac_colours_.forget();
  return true;
}

void GifWriter::present(uint64_t refresh, const pc::Machine& machine) {
  if (gif_ == nullptr || !error_.empty() || machine.video_mode != pc::kModeGraphics ||
      refresh < next_refresh_) {
    return;
  }
  next_refresh_ = (refresh / kRefreshesPerPicture + 1) * kRefreshesPerPicture;

  Picture current;
  std::copy_n(machine.vga_memory.begin(), pc::kVisibleBytes, current.pixels.begin());
  current.colours = dac_colours_.rgb(machine.dac);
  if (pending_refresh_.has_value()) {
    uint64_t delay_cs = refresh_cs(refresh) - refresh_cs(*pending_refresh_);
    if (current == pending_ && delay_cs < kMaxDelayCs) return;  // the same picture, longer
    write_picture(pending_, static_cast<int>(delay_cs));
  }
  pending_ = current;
  pending_refresh_ = refresh;
}

bool GifWriter::close(std::string* error) {
  if (gif_ == nullptr) return true;
  if (pending_refresh_.has_value()) {
    uint64_t refresh = *pending_refresh_;
    write_picture(pending_, static_cast<int>(refresh_cs(refresh + kRefreshesPerPicture) -
                                             refresh_cs(refresh)));
  } else if (!header_written_) {
    // A run that never showed a picture still makes a valid file: one black picture.
    Picture black;
    black.colours = pc::to_rgb(pc::vga_default_palette());
    write_picture(black, 0);
  }
  pending_refresh_.reset();
  int gif_error = 0;
  errno = 0;
  if (EGifCloseFile(gif_, &gif_error) == GIF_ERROR && error_.empty()) {
    // What stdio still held is written out here, so a full disk may show only now.
    error_ = cannot_write(path_, errno != 0 ? std::strerror(errno) : GifErrorString(gif_error));
  }
  gif_ = nullptr;
  if (error_.empty()) return true;
  *error = error_;
  return false;
}

bool GifWriter::write_header(const Colours& colours) {
  ColorMapObject* map = make_map(colours);
  int status = EGifPutScreenDesc(gif_, kWidth, kHeight, kColourBits, 0, map);
  GifFreeMapObject(map);
  if (status == GIF_ERROR) return false;
  // The Netscape extension: play the animation again and again.
  static const GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return false;
  }
  global_colours_ = colours;
  header_written_ = true;
  return true;
}

void GifWriter::write_picture(const Picture& picture, int delay_cs) {
  if (!error_.empty()) return;
  errno = 0;  // so that a failure below can tell an OS error from one of giflib's own
  bool whole = !header_written_ || picture.colours != shown_.colours;
  if (!header_written_ && !write_header(picture.colours)) return fail(gif_->Error);

  Rect rect{0, 0, kWidth, kHeight};
  if (!whole) {
    rect = changed_rect(picture.pixels, shown_.pixels);
    if (rect.width == 0) rect = Rect{0, 0, 1, 1};  // a picture must cover something
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next picture draws over this one
  control.DelayTime = delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  size_t extension_size = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_size), extension) ==
      GIF_ERROR) {
    return fail(gif_->Error);
  }

  ColorMapObject* local = picture.colours != global_colours_ ? make_map(picture.colours) : nullptr;
  if (local == nullptr && gif_->Image.ColorMap != nullptr) {
    // giflib forgets the copy it kept of the picture before's own map, rather than free it.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  int status = EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, local);
  GifFreeMapObject(local);
  if (status == GIF_ERROR) return fail(gif_->Error);
  std::vector<GifPixelType> row(static_cast<size_t>(rect.width));
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const uint8_t* source = picture.pixels.data() + y * kWidth + rect.left;
    std::copy_n(source, rect.width, row.begin());
    if (EGifPutLine(gif_, row.data(), rect.width) == GIF_ERROR) return fail(gif_->Error);
  }
  shown_ = picture;
}

void GifWriter::fail(int gif_error) {
  // giflib reports a failed write(2) as "write failed" or "disk full?"; errno says why.
  std::string why = errno != 0 ? std::strerror(errno) : GifErrorString(gif_error);
  error_ = cannot_write(path_, why);
}

}  // namespace host
