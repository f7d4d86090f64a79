#include "hosts/captures/gif_encoder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/refresh.h"

namespace host {

namespace {

constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
// The 4:3 shape of mode 13h on the monitor, at scale 1.
constexpr int kShownHeight = 240;
// A GIF delay is 16 bits of hundredths; a picture shown longer is written again.
constexpr uint64_t kMaxDelayCs = 60000;
static_assert(kMaxDelayCs <= 0xffff);

// The hundredth of a second nearest to the start of refresh `refresh`.
uint64_t refresh_cs(uint64_t refresh) {
  constexpr uint64_t kHz = pc::RefreshTiming::kRefreshHz;
  return (refresh * 100 + kHz / 2) / kHz;
}

void put(std::string& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t byte : bytes) out.push_back(static_cast<char>(byte));
}

void put16(std::string& out, int value) {
  put(out, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

// Byte for byte: the 256 colours are 768 bytes without a gap.
bool same_colours(const pc::RgbPalette& a, const pc::RgbPalette& b) {
  static_assert(sizeof(pc::RgbPalette) == 3 * 256);
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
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

// The image data of GIF89a (its appendix F): a clear code first, then codes of a width
// that grows from 9 bits as the string table fills, up to 12; a full table is cleared.
// Codes go in least significant bit first, in sub-blocks of at most 255 bytes.
class LzwPacker {
 public:
  static constexpr int kMinCodeBits = 8;  // 256 colours
  static constexpr uint32_t kClear = 1u << kMinCodeBits;
  static constexpr uint32_t kEnd = kClear + 1;
  static constexpr uint32_t kLastCode = 4095;  // 12 bits

  explicit LzwPacker(std::string& out) : out_(out) {
    out_.push_back(kMinCodeBits);
    clear();
  }

  void pixels(const uint8_t* run, int count) {
    int i = 0;
    if (prefix_ < 0) prefix_ = run[i++];
    for (; i < count; ++i) {
      const uint32_t key = static_cast<uint32_t>(prefix_) << 8 | run[i];
      uint32_t slot = key % kSlots;
      while (keys_[slot] != kNoKey && keys_[slot] != key) slot = slot + 1 == kSlots ? 0 : slot + 1;
      if (keys_[slot] == key) {
        prefix_ = codes_[slot];
        continue;
      }
      put(static_cast<uint32_t>(prefix_));
      if (next_code_ >= kLastCode) {
        clear();
      } else {
        keys_[slot] = key;
        codes_[slot] = static_cast<uint16_t>(next_code_++);
      }
      prefix_ = run[i];
    }
  }

  void end() {
    if (prefix_ >= 0) put(static_cast<uint32_t>(prefix_));
    put(kEnd);
    if (bit_count_ > 0) byte(static_cast<uint8_t>(bits_));
    out_.push_back(0);  // the block terminator
  }

 private:
  // Open addressing over a prime number of slots, a fifth more than there are codes.
  static constexpr uint32_t kSlots = 5003;
  static constexpr uint32_t kNoKey = ~0u;

  void clear() {
    put(kClear);
    code_bits_ = kMinCodeBits + 1;
    next_code_ = kEnd + 1;
    keys_.fill(kNoKey);
  }

  // As a decoder reads them: it widens its codes once the table it keeps (one entry
  // behind this one's) has no room at the width it reads.
  void put(uint32_t code) {
    bits_ |= code << bit_count_;
    bit_count_ += code_bits_;
    while (bit_count_ >= 8) {
      byte(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      bit_count_ -= 8;
    }
    if (next_code_ >= (1u << code_bits_) && code_bits_ < 12) ++code_bits_;
  }

  // A sub-block's length goes before its bytes: counted up as they come, up to 255.
  void byte(uint8_t value) {
    if (block_used_ == 0) {
      block_at_ = out_.size();
      out_.push_back(0);
    }
    out_.push_back(static_cast<char>(value));
    out_[block_at_] = static_cast<char>(++block_used_);
    if (block_used_ == 255) block_used_ = 0;
  }

  std::string& out_;
  std::array<uint32_t, kSlots> keys_{};
  std::array<uint16_t, kSlots> codes_{};
  uint32_t next_code_ = kEnd + 1;
  int code_bits_ = kMinCodeBits + 1;
  int prefix_ = -1;  // the code of the string read so far; none before the first pixel
  uint32_t bits_ = 0;
  int bit_count_ = 0;
  size_t block_at_ = 0;  // where the length of the sub-block being written is
  int block_used_ = 0;
};

// The first of the GIF's `to` pixels along a side that shows pixel `from_at` (or
// beyond) of the VGA's `from`: GIF pixel i shows VGA pixel i * from / to.
int first_showing(int from_at, int from, int to) { return (from_at * to + from - 1) / from; }

}  // namespace

GifShape gif_shape(int scale, bool square_pixels) {
  if (scale <= 0 || scale > kMaxGifScale) return GifShape{};
  return GifShape{kWidth * scale, (square_pixels ? kHeight : kShownHeight) * scale};
}

void GifEncoder::present(uint64_t refresh, const pc::Machine& machine) {
  if (machine.video_mode != pc::kModeGraphics || refresh < next_refresh_) return;
  // A picture shown late, at the odd refresh of its two, starts where its two start:
  // at its own refresh it could start one hundredth before the next picture, and a
  // viewer shows a delay under two hundredths as a tenth of a second.
  const uint64_t start = refresh - refresh % kRefreshesPerPicture;
  next_refresh_ = start + kRefreshesPerPicture;

  const pc::RgbPalette colours = pc::to_rgb(machine.dac.palette());
  const uint8_t* pixels = machine.vga_memory.data();
  if (pending_refresh_.has_value()) {
    uint64_t delay_cs = refresh_cs(start) - refresh_cs(*pending_refresh_);
    if (same_colours(colours, pending_.colours) &&
        std::memcmp(pixels, pending_.pixels.data(), pc::kVisibleBytes) == 0) {
      return;  // the same picture, longer
    }
    write_picture(pending_, delay_cs);
  }
  std::memcpy(pending_.pixels.data(), pixels, pc::kVisibleBytes);
  pending_.colours = colours;
  pending_refresh_ = start;
}

void GifEncoder::finish() {
  if (pending_refresh_.has_value()) {
    uint64_t refresh = *pending_refresh_;
    write_picture(pending_, refresh_cs(refresh + kRefreshesPerPicture) - refresh_cs(refresh));
  } else if (!header_written_) {
    Picture black;
    black.colours = pc::to_rgb(pc::vga_default_palette());
    write_picture(black, 0);
  }
  bytes_.push_back(0x3b);  // the trailer
  begin_again();
}

void GifEncoder::restart() {
  bytes_.clear();
  begin_again();
}

void GifEncoder::begin_again() {
  header_written_ = false;
  pending_refresh_.reset();
  next_refresh_ = 0;
}

void GifEncoder::write_colours(const Colours& colours) {
  for (const pc::Rgb& colour : colours) {
    put(bytes_, {colour.red, colour.green, colour.blue});
  }
}

void GifEncoder::write_header(const Colours& colours) {
  put(bytes_, {'G', 'I', 'F', '8', '9', 'a'});
  put16(bytes_, shape_.width);
  put16(bytes_, shape_.height);
  // A global table of 2^8 entries, 8 bits a primary; no background, square pixels.
  put(bytes_, {0xf7, 0, 0});
  write_colours(colours);
  // The Netscape extension: play the animation again and again (a loop count of 0).
  put(bytes_,
      {0x21, 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  global_colours_ = colours;
  header_written_ = true;
}

void GifEncoder::write_picture(const Picture& picture, uint64_t delay_cs) {
  // Shown longer than one delay holds (a still picture, a host that showed nothing for
  // a while), it is written again until the delays add up: the same picture again is
  // one unchanged pixel.
  do {
    const uint64_t part = std::min(delay_cs, kMaxDelayCs);
    write_image(picture, static_cast<int>(part));
    delay_cs -= part;
  } while (delay_cs > 0);
}

void GifEncoder::write_image(const Picture& picture, int delay_cs) {
  bool whole = !header_written_ || !same_colours(picture.colours, shown_.colours);
  if (!header_written_) write_header(picture.colours);

  Rect rect{0, 0, kWidth, kHeight};
  if (!whole) {
    rect = changed_rect(picture.pixels, shown_.pixels);
    if (rect.width == 0) rect = Rect{0, 0, 1, 1};  // a picture must cover something
  }
  // The rectangle at the GIF's size: every GIF pixel that shows a VGA pixel in it.
  const int left = first_showing(rect.left, kWidth, shape_.width);
  const int top = first_showing(rect.top, kHeight, shape_.height);
  const int right = first_showing(rect.left + rect.width, kWidth, shape_.width);
  const int bottom = first_showing(rect.top + rect.height, kHeight, shape_.height);
  // The graphic control extension: the next picture draws over this one (disposal 1),
  // no transparent colour (its index, unused, is 255 as giflib wrote it).
  put(bytes_, {0x21, 0xf9, 4, 1 << 2});
  put16(bytes_, delay_cs);
  put(bytes_, {0xff, 0});

  bool local = !same_colours(picture.colours, global_colours_);
  bytes_.push_back(0x2c);
  for (int value : {left, top, right - left, bottom - top}) put16(bytes_, value);
  bytes_.push_back(local ? '\x87' : 0);  // a local table of 2^8 entries, not interlaced
  if (local) write_colours(picture.colours);
  LzwPacker packer(bytes_);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* from = picture.pixels.data() + y * kHeight / shape_.height * kWidth;
    for (int x = left; x < right; ++x) {
      row_[static_cast<size_t>(x - left)] = from[x * kWidth / shape_.width];
    }
    packer.pixels(row_.data(), right - left);
  }
  packer.end();
  shown_ = picture;
}

}  // namespace host
