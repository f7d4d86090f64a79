#pragma once
// An animated GIF of a run, made in memory: what the display showed, in the game's
// own colours. Nothing here touches a file, so the page makes its GIFs with it too;
// GifWriter (gif_writer.h) hands the bytes on to a file.
//
// Mode 13h refreshes the display 70 times a second (pc::RefreshTiming); every second
// refresh becomes a picture of the GIF, 35 a second. GIF delays count hundredths of a
// second, so each picture starts at the hundredth nearest to the first refresh of its
// two and the delays run 3, 3, 3, 2, 3, 3, 3, ...: 20 hundredths every 7 pictures,
// exactly 35 a second, and never less than 2 however a host skips.
//
// The file is GIF89a (its graphic control extension carries the delays) with the
// Netscape application extension, which tells a viewer to loop. The first picture
// sets the global colour table (the DAC's 256 colours, each through pc::to_rgb);
// a picture in other colours carries its own table and is written whole. Otherwise
// only the rectangle that changed since the picture before is written, and a picture
// the same as the one before only lengthens that one. A picture shown longer than a
// delay holds (655.35 s) is written again, as one unchanged pixel. Pixels are packed by the
// format's variable-length LZW, 9 to 12 bits a code.
//
// The GIF is the VGA's 320 x 200 pixels as they are, or the picture in the shape a
// screen shows it (GifShape): each pixel a block of the GIF's, the rows and columns
// of a block taken nearest to where the pixel falls, as the window's scaler takes them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hosts/core/run/refresh_sink.h"
#include "platform/machine.h"
#include "platform/palette_rgb.h"

namespace host {

// --gif-scale's largest.
inline constexpr int kMaxGifScale = 8;
inline constexpr int kMaxGifWidth = pc::kScreenWidth * kMaxGifScale;

// The GIF's size in pixels: the VGA's own 320 x 200 unless a scale is asked for.
struct GifShape {
  int width = pc::kScreenWidth;
  int height = pc::kScreenHeight;
  bool operator==(const GifShape&) const = default;
};

// `scale` times the shape the picture is shown in: 320 x 240 (4:3, as the monitor
// showed mode 13h), or 320 x 200 with `square_pixels`; 0 for the VGA's own pixels.
GifShape gif_shape(int scale, bool square_pixels);

class GifEncoder : public RefreshSink {
 public:
  static constexpr uint64_t kRefreshesPerPicture = 2;

  explicit GifEncoder(GifShape shape = {}) : shape_(shape) {}

  // The display showed refresh number `refresh` (counted from switch-on) with the
  // machine's picture. Refreshes come in increasing order; a host may skip some.
  // Nothing is kept while the VGA is not in mode 13h.
  void present(uint64_t refresh, const pc::Machine& machine) override;

  // Writes the last picture and the trailer; a run that never showed a picture still
  // makes a valid file, of one black picture. The next present begins another GIF.
  void finish();

  // Drops what was made, pictures and bytes: the next present begins a GIF.
  void restart();

  // The file's bytes made so far; the owner may take them away as they come. (A string
  // of bytes: the page has the code that grows one already.)
  std::string& bytes() { return bytes_; }

 private:
  using Colours = pc::RgbPalette;
  struct Picture {
    std::array<uint8_t, pc::kVisibleBytes> pixels{};
    Colours colours{};
    bool operator==(const Picture&) const = default;
  };

  void write_picture(const Picture& picture, uint64_t delay_cs);
  void write_image(const Picture& picture, int delay_cs);
  void write_header(const Colours& colours);
  void write_colours(const Colours& colours);
  void begin_again();

  const GifShape shape_;
  std::string bytes_;
  std::array<uint8_t, kMaxGifWidth> row_{};  // one row of a picture at the GIF's size
  bool header_written_ = false;
  Colours global_colours_{};
  Picture shown_;    // what a viewer shows after the pictures written so far
  Picture pending_;  // the newest picture, written once its length is known
  std::optional<uint64_t> pending_refresh_;
  uint64_t next_refresh_ = 0;  // the first refresh that may become a picture
};

}  // namespace host
