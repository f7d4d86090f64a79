#pragma once
// The picture at its own size in the window's 32-bit colours, for a display server
// that scales it itself: redrawn only where it changed since the last draw. With no
// scaling to do, a changed pixel costs one lookup and one store, straight into the
// memory the server reads. Pure: plain memory in, plain memory out.

#include <cstdint>
#include <vector>

#include "hosts/window/letterbox.h"
#include "platform/palette_rgb.h"

namespace host {

class UnscaledPicture {
 public:
  UnscaledPicture(int width, int height);

  // Draws `indices` (width x height palette indices, row after row) through `colours`
  // into `pixels` (rows `pitch_bytes` apart), only where an index differs from the
  // last draw's (everywhere when the colours changed, or after forget()). Appends
  // to `runs` the stretches of rows it wrote, one row high, apart, row after row:
  // the server then scales those and no more, a few short runs a row in a frame of
  // the game.
  void draw_changes(const uint8_t* indices, const pc::PixelPalette& colours, uint8_t* pixels,
                    int pitch_bytes, std::vector<PixelRect>* runs);

  // `pixels` no longer hold the last picture drawn: the next draw is whole.
  void forget() { drawn_ = false; }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> drawn_indices_;
  pc::PixelPalette drawn_colours_{};
  bool drawn_ = false;
};

}  // namespace host
