/*
 * Scales a picture of palette indices up to 32-bit pixels, redrawing only what changed since the
 * last draw. plan() must come first: it turns the fit into taps, each giving a destination column
 * or row its one or two source positions and a blend weight. draw_changes() then compares the new
 * indices with its own copy, maps changed source columns to the destination columns that read
 * them, scales source rows across into two cached lines, and copies or blends those lines down
 * into the canvas. Since unchanged pixels are skipped, the canvas must still hold what the last
 * draw left in it.
 */
#include "hosts/window/sharp_scaler.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace host {

namespace {

// Pixels written at once for a short run, and so also the slack plan() gives each line: a
// one-pixel run in the last column still writes three past it.
constexpr int kShortRun = 4;
// Must stay the size of the uint64_t that find_changes() copies into.
constexpr size_t kWordBytes = 8;
constexpr size_t kCacheLineBytes = 64;

}  // namespace

void SharpScaler::plan(const PictureFit& fit, int source_w, int source_h) {
  target_ = fit.target;
  source_w_ = source_w;
  const auto width = static_cast<size_t>(target_.w);
  std::vector<AxisTap> column_taps(width);
  row_taps_.assign(static_cast<size_t>(target_.h), AxisTap{});
  map_axis(source_w, fit.scaled_w, column_taps);
  map_axis(source_h, fit.scaled_h, row_taps_);

  column_runs_.clear();
  column_run_.assign(width, 0);
  // Extremes that the first reader replaces. If source 0 is read by column 0, source 1 by none and
  // source 2 by column 1, the sweeps below give source 1 the range [1, 1): empty, so add_readers()
  // passes over it.
  reader_begin_.assign(static_cast<size_t>(source_w), INT_MAX);
  reader_end_.assign(static_cast<size_t>(source_w), INT_MIN);
  for (size_t x = 0; x < width; ++x) {
    const AxisTap& tap = column_taps[x];
    // Only unblended columns share a run; a blended one always starts its own, with a count of 1.
    if (tap.weight != 0 || column_runs_.empty() || !(column_runs_.back().tap == tap)) {
      column_runs_.push_back(ColumnRun{tap, 0, static_cast<int>(x)});
    }
    ++column_runs_.back().count;
    column_run_[x] = static_cast<uint32_t>(column_runs_.size() - 1);
    for (int16_t source : {tap.first, tap.second}) {
      reader_begin_[source] = std::min(reader_begin_[source], static_cast<int>(x));
      reader_end_[source] = std::max(reader_end_[source], static_cast<int>(x) + 1);
    }
  }
  // From here on, a stretch of source columns [a, b) is read only by destination
  // columns in [reader_begin_[a], reader_end_[b - 1]).
  for (int s = source_w - 2; s >= 0; --s) {
    reader_begin_[s] = std::min(reader_begin_[s], reader_begin_[s + 1]);
  }
  for (int s = 1; s < source_w; ++s) reader_end_[s] = std::max(reader_end_[s], reader_end_[s - 1]);

  for (std::vector<uint32_t>& line : lines_) line.assign(width + kShortRun, 0);
  drawn_indices_.assign(static_cast<size_t>(source_w) * static_cast<size_t>(source_h), 0);
  row_changes_.assign(static_cast<size_t>(source_h), RowChanges{});
  // The zeroed copy says nothing about the canvas, so the next draw has to take every row as
  // changed.
  drawn_ = false;
}

// Leaves the changed columns in `changes` as ascending spans and brings `was` up to date with
// `now`, so a second call with the same row finds nothing.
void SharpScaler::find_changes(const uint8_t* now, uint8_t* was, RowChanges* changes) const {
  const auto width = static_cast<size_t>(source_w_);
  changes->count = 0;
  if (std::memcmp(now, was, width) == 0) return;
  // Trims equal bytes off both ends. The loops need no bound because the range passed in holds at
  // least one difference: with bytes 11 and 13 changed in the word [8, 16), the span is [11, 14).
  auto note = [&](size_t begin, size_t end) {
    while (now[begin] == was[begin]) ++begin;
    while (now[end - 1] == was[end - 1]) --end;
    Span* last = changes->count > 0 ? &changes->spans[changes->count - 1] : nullptr;
    // Once the spans run out, the last one is stretched over the new change: some unchanged
    // columns are drawn again, but no change is lost.
    if (last != nullptr &&
        (static_cast<int>(begin) - last->end <= kSpanGap || changes->count == kMaxSpans)) {
      last->end = static_cast<int>(end);
    } else {
      changes->spans[changes->count++] = Span{static_cast<int>(begin), static_cast<int>(end)};
    }
  };
  // A word at a time (a fixed-size copy is a register load, not a call); a changed
  // word is noted and taken over whole.
  size_t x = 0;
  for (; x + kWordBytes <= width; x += kWordBytes) {
    uint64_t a = 0;
    uint64_t b = 0;
    std::memcpy(&a, now + x, kWordBytes);
    std::memcpy(&b, was + x, kWordBytes);
    if (a == b) continue;
    // Noted before the copy, since note() still compares against the old bytes.
    note(x, x + kWordBytes);
    std::memcpy(was + x, &a, kWordBytes);
  }
  for (; x < width; ++x) {
    if (now[x] == was[x]) continue;
    note(x, x + 1);
    was[x] = now[x];
  }
}

// Adds to what `columns` already holds, because a blended row gathers the readers of two source
// rows. Each change adds at most one span, so the array needs room for the spans of both.
void SharpScaler::add_readers(const RowChanges& changes, Columns* columns) const {
  for (int i = 0; i < changes.count; ++i) {
    const Span& change = changes.spans[i];
    Span readers{reader_begin_[change.begin], reader_end_[change.end - 1]};
    if (readers.begin >= readers.end) continue;
    // In order of their beginnings, overlapping or touching ones joined.
    int at = columns->count;
    while (at > 0 && columns->spans[at - 1].begin > readers.begin) --at;
    if (at > 0 && columns->spans[at - 1].end >= readers.begin) {
      --at;
      columns->spans[at].end = std::max(columns->spans[at].end, readers.end);
    } else {
      std::copy_backward(columns->spans.begin() + at, columns->spans.begin() + columns->count,
                         columns->spans.begin() + columns->count + 1);
      columns->spans[at] = readers;
      ++columns->count;
    }
    // The joined one may now reach over those after it.
    int next = at + 1;
    // With [0, 4) and [10, 14) held, adding [3, 11) first stretches the former to [0, 11), then
    // takes in the latter here, leaving the single span [0, 14).
    while (next < columns->count && columns->spans[next].begin <= columns->spans[at].end) {
      columns->spans[at].end = std::max(columns->spans[at].end, columns->spans[next].end);
      ++next;
    }
    std::copy(columns->spans.begin() + next, columns->spans.begin() + columns->count,
              columns->spans.begin() + at + 1);
    columns->count -= next - (at + 1);
  }
}

// Returns source row `row` scaled across, valid only within `columns`. `keep` names the source row
// whose line must not be overwritten, as the caller still holds a pointer to it; -1 when there is
// none.
const uint32_t* SharpScaler::scaled_row(int row, int key, int keep, const Columns& columns,
                                        const uint8_t* indices, const pc::PixelPalette& colours) {
  for (int i = 0; i < 2; ++i) {
    if (line_rows_[i] == row && line_keys_[i] == key) return lines_[i].data();
  }
  const int slot = line_rows_[0] == keep ? 1 : 0;
  line_rows_[slot] = row;
  line_keys_[slot] = key;
  const uint8_t* source = indices + static_cast<size_t>(row) * static_cast<size_t>(source_w_);
  const uint32_t* colour = colours.data();
  for (int i = 0; i < columns.count; ++i) {
    const Span& span = columns.spans[i];
    // A span may begin inside a run, so writing starts at the run's own first column, which can
    // lie left of the span.
    const ColumnRun* run = column_runs_.data() + column_run_[static_cast<size_t>(span.begin)];
    const ColumnRun* last = column_runs_.data() + column_run_[static_cast<size_t>(span.end - 1)];
    uint32_t* out = lines_[slot].data() + run->x;
    for (; run <= last; ++run) {
      uint32_t pixel = colour[source[run->tap.first]];
      if (run->tap.weight != 0) {
        pixel = blend_pixels(pixel, colour[source[run->tap.second]], run->tap.weight);
      }
      if (run->count <= kShortRun) {
        // Runs this short (every run up to scale 4) are written whole, in one go, past
        // their end where they are shorter: the next run writes over that, and after
        // the last one there is the buffer's slack, or columns no one reads.
        for (int p = 0; p < kShortRun; ++p) out[p] = pixel;
        out += run->count;
      } else {
        for (uint16_t p = 0; p < run->count; ++p) *out++ = pixel;
      }
    }
  }
  return lines_[slot].data();
}

// The rows below with an equal tap will receive the same pixels, so their memory is fetched for
// writing while this row is drawn: of four equal rows, the first fetches the other three.
void SharpScaler::prefetch_copies(size_t y, const Columns& columns, const uint8_t* row,
                                  int pitch_bytes) const {
  const AxisTap& tap = row_taps_[y];
  for (size_t next = y + 1; next < row_taps_.size() && row_taps_[next] == tap; ++next) {
    row += pitch_bytes;
    for (int i = 0; i < columns.count; ++i) {
      const size_t begin = static_cast<size_t>(columns.spans[i].begin) * sizeof(uint32_t);
      const size_t end = static_cast<size_t>(columns.spans[i].end) * sizeof(uint32_t);
      for (size_t offset = begin; offset < end; offset += kCacheLineBytes) {
        __builtin_prefetch(row + offset, 1);
      }
      __builtin_prefetch(row + end - 1, 1);  // the last line, where the steps passed it
    }
  }
}

void SharpScaler::draw(const uint8_t* indices, const pc::PixelPalette& colours, uint8_t* canvas,
                       int pitch_bytes) {
  forget();
  draw_changes(indices, colours, canvas, pitch_bytes, nullptr);
}

void SharpScaler::draw_changes(const uint8_t* indices, const pc::PixelPalette& colours,
                               uint8_t* canvas, int pitch_bytes, std::vector<PixelRect>* damage) {
  const auto source_w = static_cast<size_t>(source_w_);
  // A new palette can alter any pixel even where the indices are the same.
  const bool whole = !drawn_ || colours != drawn_colours_;
  for (size_t row = 0; row < row_changes_.size(); ++row) {
    uint8_t* was = drawn_indices_.data() + row * source_w;
    if (whole) {
      std::memcpy(was, indices + row * source_w, source_w);
      row_changes_[row].count = 1;
      row_changes_[row].spans[0] = Span{0, source_w_};
    } else {
      find_changes(indices + row * source_w, was, &row_changes_[row]);
    }
  }
  drawn_colours_ = colours;
  drawn_ = true;

  line_rows_[0] = line_rows_[1] = -1;  // the picture is new
  // Rectangles the caller already had in the list are never widened.
  const size_t first_damage = damage != nullptr ? damage->size() : 0;
  Columns columns;
  for (size_t y = 0; y < row_taps_.size(); ++y) {
    const AxisTap& tap = row_taps_[y];
    if (y == 0 || !(row_taps_[y - 1] == tap)) {  // else the same columns as the row above
      columns.count = 0;
      add_readers(row_changes_[static_cast<size_t>(tap.first)], &columns);
      if (tap.weight != 0) add_readers(row_changes_[static_cast<size_t>(tap.second)], &columns);
    }
    if (columns.count == 0) continue;

    auto* out = reinterpret_cast<uint32_t*>(canvas + (static_cast<size_t>(target_.y) + y) *
                                                         static_cast<size_t>(pitch_bytes)) +
                target_.x;
    // A line holds only the columns changed for its pair of rows, so row 4 scaled for rows 3 and 4
    // (key 196612) cannot serve rows 4 and 5 (key 262149).
    const int key = tap.first * 65536 + tap.second;  // the rows the columns came from
    const uint32_t* first = scaled_row(tap.first, key, -1, columns, indices, colours);
    const uint32_t* second =
        tap.weight == 0 ? nullptr
                        : scaled_row(tap.second, key, tap.first, columns, indices, colours);
    if (second == nullptr && (y == 0 || !(row_taps_[y - 1] == tap))) {
      prefetch_copies(y, columns, reinterpret_cast<uint8_t*>(out), pitch_bytes);
    }
    for (int i = 0; i < columns.count; ++i) {
      const auto begin = static_cast<size_t>(columns.spans[i].begin);
      const auto end = static_cast<size_t>(columns.spans[i].end);
      if (second == nullptr) {
        std::memcpy(out + begin, first + begin, (end - begin) * sizeof(uint32_t));
      } else {
        for (size_t x = begin; x < end; ++x) {
          out[x] = blend_pixels(first[x], second[x], tap.weight);
        }
      }
    }

    if (damage == nullptr) continue;
    // One rectangle from the first span to the last, the unchanged columns between them included.
    const int left = columns.spans[0].begin;
    const int right = columns.spans[columns.count - 1].end;
    const PixelRect written{target_.x + left, target_.y + static_cast<int>(y), right - left, 1};
    // Rows written one under the other make one rectangle, as wide as all of them:
    // a display takes a few large rectangles far more cheaply than many small ones.
    if (damage->size() > first_damage && damage->back().y + damage->back().h == written.y) {
      PixelRect& band = damage->back();
      // Taken before band.x moves: a band at 10, 20 wide, joined by a row at 5, 10 wide, keeps its
      // right edge of 30 and becomes 25 wide from 5.
      const int band_right = std::max(band.x + band.w, written.x + written.w);
      band.x = std::min(band.x, written.x);
      band.w = band_right - band.x;
      ++band.h;
      continue;
    }
    damage->push_back(written);
  }
}

}  // namespace host
