#pragma once
// Where the scaling of the picture is nearest neighbour alone (a whole multiple of
// its shown shape, as the window opens at), each destination pixel is a copy of one
// source pixel, and a rectangle of the source is copied into one rectangle of the
// window. Pure geometry.

#include <optional>
#include <span>
#include <vector>

#include "hosts/window/letterbox.h"

namespace host {

class NearestBlocks {
 public:
  // For `fit`'s scaling of a source_w x source_h picture; none where the smooth step
  // blends anywhere.
  static std::optional<NearestBlocks> of(const PictureFit& fit, int source_w, int source_h);

  // The rectangle of the window (target's place included) that shows exactly the
  // source pixels of `source`, and no other; empty where none does.
  PixelRect covering(const PixelRect& source) const;
  // The source pixel that destination pixel (x, y) of the target shows.
  int source_column(int x) const { return column_source_[static_cast<size_t>(x)]; }
  int source_row(int y) const { return row_source_[static_cast<size_t>(y)]; }
  const PixelRect& target() const { return target_; }

 private:
  // Per source pixel along an axis: its first destination pixel, and one past its last.
  struct Range {
    int begin = 0;
    int end = 0;
  };
  static bool nearest_only(std::span<const AxisTap> taps, std::vector<int>* sources,
                           std::vector<Range>* ranges);

  PixelRect target_;
  std::vector<int> column_source_;
  std::vector<int> row_source_;
  std::vector<Range> columns_;
  std::vector<Range> rows_;
};

// Joins stretches one row high into rectangles: a run right under one of the same
// columns goes into its rectangle. A star that moves a row down in the same columns
// is one rectangle for the server to draw, not two.
class RunJoiner {
 public:
  // `runs` row after row, in order along each row and apart; the rectangles replace
  // those of the last call.
  const std::vector<PixelRect>& join(std::span<const PixelRect> runs);

 private:
  std::vector<PixelRect> joined_;
  std::vector<size_t> above_;  // of joined_, those reaching the row above, in order
  std::vector<size_t> here_;   // and those reaching this row
};

}  // namespace host
