/*
 * Works out, per axis, which source pixel each destination pixel copies and which stretch of
 * destination pixels each source pixel fills. NearestBlocks::of builds these tables from
 * map_axis's taps and gives up if either axis blends; covering then answers from them without
 * scaling again. RunJoiner works apart from that: it merges one-row runs into taller rectangles
 * and keeps its buffers between calls.
 */
#include "hosts/window/nearest_blocks.h"

namespace host {

// Fills both outputs as it goes, so false leaves them half filled; of() then drops the whole
// object. `ranges` must already have one empty entry per source pixel, as its size is the bound
// for `source`.
bool NearestBlocks::nearest_only(std::span<const AxisTap> taps, std::vector<int>* sources,
                                 std::vector<Range>* ranges) {
  for (size_t i = 0; i < taps.size(); ++i) {
    if (taps[i].weight != 0) return false;
    const int source = taps[i].first;
    if (source < 0 || static_cast<size_t>(source) >= ranges->size()) return false;
    sources->push_back(source);
    Range& range = (*ranges)[static_cast<size_t>(source)];
    // An `end` of 0 marks a source pixel not met yet, since a met one has at least 1. Sources 0,
    // 0, 0, 1, 1 give the ranges 0 to 3 and 3 to 5.
    if (range.end == 0) range.begin = static_cast<int>(i);
    // Nearest neighbour never goes back: each source pixel's copies lie side by side.
    if (range.end != 0 && range.end != static_cast<int>(i)) return false;
    range.end = static_cast<int>(i) + 1;
  }
  return true;
}

std::optional<NearestBlocks> NearestBlocks::of(const PictureFit& fit, int source_w, int source_h) {
  if (fit.target.w <= 0 || fit.target.h <= 0 || source_w <= 0 || source_h <= 0) {
    return std::nullopt;
  }
  std::vector<AxisTap> column_taps(static_cast<size_t>(fit.target.w));
  std::vector<AxisTap> row_taps(static_cast<size_t>(fit.target.h));
  map_axis(source_w, fit.scaled_w, column_taps);
  map_axis(source_h, fit.scaled_h, row_taps);
  NearestBlocks blocks;
  blocks.target_ = fit.target;
  blocks.columns_.assign(static_cast<size_t>(source_w), Range{});
  blocks.rows_.assign(static_cast<size_t>(source_h), Range{});
  if (!nearest_only(column_taps, &blocks.column_source_, &blocks.columns_) ||
      !nearest_only(row_taps, &blocks.row_source_, &blocks.rows_)) {
    return std::nullopt;
  }
  return blocks;
}

PixelRect NearestBlocks::covering(const PixelRect& source) const {
  const int columns = static_cast<int>(columns_.size());
  const int rows = static_cast<int>(rows_.size());
  if (source.w <= 0 || source.h <= 0 || source.x < 0 || source.y < 0 ||
      source.x + source.w > columns || source.y + source.h > rows) {
    return PixelRect{};
  }
  // A source pixel no destination pixel shows (a target smaller than the picture)
  // has an empty range: the rectangle runs from the first one shown to the last.
  auto span = [](const std::vector<Range>& ranges, int begin, int end) {
    while (begin < end && ranges[static_cast<size_t>(begin)].end == 0) ++begin;
    while (end > begin && ranges[static_cast<size_t>(end - 1)].end == 0) --end;
    if (begin == end) return Range{};
    return Range{ranges[static_cast<size_t>(begin)].begin,
                 ranges[static_cast<size_t>(end - 1)].end};
  };
  // With 320 columns shown 960 wide, source columns 10 and 11 give 30 to 36, before the target's
  // own x is added.
  const Range across = span(columns_, source.x, source.x + source.w);
  const Range down = span(rows_, source.y, source.y + source.h);
  if (across.end == 0 || down.end == 0) return PixelRect{};
  return PixelRect{target_.x + across.begin, target_.y + down.begin, across.end - across.begin,
                   down.end - down.begin};
}

const std::vector<PixelRect>& RunJoiner::join(std::span<const PixelRect> runs) {
  joined_.clear();
  above_.clear();
  here_.clear();
  // No run at y 0 or more is on this row or right under it.
  int row = -2;
  size_t next_above = 0;
  for (const PixelRect& run : runs) {
    if (run.y != row) {
      above_.swap(here_);
      // After a skipped row, nothing in the finished row touches this one.
      if (run.y != row + 1) above_.clear();
      here_.clear();
      next_above = 0;
      row = run.y;
    }
    while (next_above < above_.size() && joined_[above_[next_above]].x < run.x) ++next_above;
    if (next_above < above_.size()) {
      PixelRect& upper = joined_[above_[next_above]];
      if (upper.x == run.x && upper.w == run.w) {
        // The rectangle stays where it is in joined_ and is listed for this row too, so the next
        // row can extend it again. Indices are kept because push_back may move the elements.
        upper.h += run.h;
        here_.push_back(above_[next_above]);
        continue;
      }
    }
    here_.push_back(joined_.size());
    joined_.push_back(run);
  }
  return joined_;
}

}  // namespace host
