#pragma once
// The software path's scaling of the 320 x 200 picture: nearest neighbour to the
// whole multiple and linear from there to the letterboxed rectangle, done in one
// pass. Each source row is scaled across once, into one of two row buffers small
// enough to stay in the first-level cache; destination rows that fall inside one row
// of the nearest step are copies of it, and only the few rows and columns where the
// smooth step meets a block edge are blended. Across a row, a run of destination
// pixels from one source pixel costs one palette lookup.
//
// The scaler remembers the picture it last drew, and can draw only what changed since
// into the same canvas: in a frame of the game most rows change in a few short
// stretches or not at all (the stars are small and the sky is black), and writing the
// few megabytes of a whole large window is most of what a present costs. Pure: plain
// memory in, plain memory out, buffers allocated only when the geometry changes.

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/window/letterbox.h"
#include "platform/palette_rgb.h"

namespace host {

class SharpScaler {
 public:
  // For a new geometry; the next draw is whole.
  void plan(const PictureFit& fit, int source_w, int source_h);

  // Draws `indices` (source_w x source_h palette indices, row after row) through
  // `colours` into the fit's target rectangle of `canvas` (32-bit pixels, rows
  // `pitch_bytes` apart). Pixels outside the target are left alone.
  void draw(const uint8_t* indices, const pc::PixelPalette& colours, uint8_t* canvas,
            int pitch_bytes);

  // The same, into the canvas the last draw went to, but only where the picture
  // differs from the last one drawn: every destination pixel that reads a source pixel
  // that changed (or every pixel, when the colours changed or after plan() or
  // forget()). Appends to `damage` rectangles of the canvas that hold every pixel it
  // wrote, one for each band of rows it wrote in: nothing outside them changed.
  void draw_changes(const uint8_t* indices, const pc::PixelPalette& colours, uint8_t* canvas,
                    int pitch_bytes, std::vector<PixelRect>* damage);

  // The canvas no longer holds the last picture drawn: the next draw is whole.
  void forget() { drawn_ = false; }

 private:
  // Destination pixels in a row from one tap: `count` copies of source pixel `first`
  // where the tap does not blend, else one blended pixel (count 1).
  struct ColumnRun {
    AxisTap tap;
    uint16_t count = 1;
    int x = 0;  // the first destination column
  };
  // Columns [begin, end), source or destination.
  struct Span {
    int begin = 0;
    int end = 0;
  };
  // Stretches closer than this many source pixels are drawn as one.
  static constexpr int kSpanGap = 16;
  static constexpr int kMaxSpans = 8;  // a row with more has its last ones drawn as one
  // What changed in a source row: stretches of columns, in order, apart.
  struct RowChanges {
    int count = 0;
    std::array<Span, kMaxSpans> spans;
  };
  // The destination columns of a destination row to draw: in order, apart.
  struct Columns {
    int count = 0;
    std::array<Span, 2 * kMaxSpans> spans;
  };

  void find_changes(const uint8_t* now, uint8_t* was, RowChanges* changes) const;
  // Adds the destination columns that read `changes` to `columns`.
  void add_readers(const RowChanges& changes, Columns* columns) const;
  // Source row `row` scaled across `columns`, in a row buffer at the columns' own
  // places; the other buffer, which may hold `keep`, is left alone. `key` names the
  // columns: a row buffer with the same row and key is used again.
  const uint32_t* scaled_row(int row, int key, int keep, const Columns& columns,
                             const uint8_t* indices, const pc::PixelPalette& colours);

  // Destination row `y` is the first of several that copy one scaled row: asks for
  // the memory of `columns` in the others (`row` is y's), so that the processor fetches
  // it all at once rather than a line at a time as the copies reach it. In a window
  // of the desktop the canvas is memory the display server reads between presents,
  // seldom still in this processor's cache.
  void prefetch_copies(size_t y, const Columns& columns, const uint8_t* row, int pitch_bytes) const;

  PixelRect target_;
  int source_w_ = 0;
  std::vector<ColumnRun> column_runs_;
  std::vector<uint32_t> column_run_;  // per destination column: the run it is in
  // Per source column: the destination columns that read it are among
  // [reader_begin_, reader_end_) (a bound, not exact where a smaller picture skips some).
  std::vector<int> reader_begin_;
  std::vector<int> reader_end_;
  std::vector<AxisTap> row_taps_;
  std::vector<uint32_t> lines_[2];  // target_.w pixels each, and some slack
  int line_rows_[2] = {-1, -1};     // the source row each holds in this draw, -1 for none
  int line_keys_[2] = {-1, -1};     // and the key of the columns it holds
  // The last picture drawn, and per source row what changed in this one.
  std::vector<uint8_t> drawn_indices_;
  pc::PixelPalette drawn_colours_{};
  bool drawn_ = false;
  std::vector<RowChanges> row_changes_;
};

// The blend of two pixels of any 8-bit-per-channel 32-bit format, `weight` 256ths
// of `b`.
inline uint32_t blend_pixels(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  uint32_t odd = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  uint32_t even =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return odd | even;
}

}  // namespace host
