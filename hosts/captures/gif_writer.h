#pragma once
// An animated GIF of a run: what the display showed, in the game's own colours.
//
// Mode 13h refreshes the display 70 times a second (pc::RefreshTiming); every second
// refresh becomes a picture of the GIF, 35 a second. GIF delays count hundredths of a
// second, so each picture starts at the hundredth nearest to its refresh and the
// delays run 3, 3, 3, 2, 3, 3, 3, ...: 20 hundredths every 7 pictures, exactly 35 a
// second.
//
// The first picture sets the global colour map (the DAC's 256 colours as
// pc::PaletteRgb gives them); a picture in other colours carries its own map and is
// written whole. Otherwise only the rectangle that changed since the picture before
// is written, and a picture the same as the one before only lengthens that one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hosts/core/run/refresh_sink.h"
#include "platform/machine.h"
#include "platform/palette_rgb.h"

struct GifFileType;

namespace host {

class GifWriter : public RefreshSink {
 public:
  static constexpr uint64_t kRefreshesPerPicture = 2;

  GifWriter() = default;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  ~GifWriter() override;  // closes, dropping any error

  // Creates (or truncates) the file. Nothing is written until the first picture.
  bool open(const std::string& path, std::string* error);
  bool is_open() const { return gif_ != nullptr; }

  // The display showed refresh number `refresh` (counted from switch-on) with the
  // machine's picture. Refreshes come in increasing order; a host may skip some.
  // Nothing is kept while the VGA is not in mode 13h.
  void present(uint64_t refresh, const pc::Machine& machine) override;

  // Writes the last picture and ends the file. False, with *error, when any write
  // since open failed (the file then ends where the failure left it).
  bool close(std::string* error);

 private:
  using Colours = pc::RgbPalette;
  struct Picture {
    std::array<uint8_t, pc::kVisibleBytes> pixels{};
    Colours colours{};
    bool operator==(const Picture&) const = default;
  };

  void write_picture(const Picture& picture, int delay_cs);
  bool write_header(const Colours& colours);
  void fail(int gif_error);

  GifFileType* gif_ = nullptr;
  std::string path_;
  std::string error_;  // the first failure; nothing more is written after it
  bool header_written_ = false;
  Colours global_colours_{};
  pc::PaletteRgb dac_colours_;
  Picture shown_;    // what a viewer shows after the pictures written so far
  Picture pending_;  // the newest picture, written once its length is known
  std::optional<uint64_t> pending_refresh_;
  uint64_t next_refresh_ = 0;  // the first refresh that may become a picture
};

}  // namespace host
