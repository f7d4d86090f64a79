#pragma once
// When the canvas is refreshed: mode 13h shows 70 frames a second, so the picture is
// handed to the page on the absolute grid of the machine's own retrace, frame n at
// pc::RetraceTiming::frame_start_us(n) of the page's clock. Deadlines come from the
// frame number, never from adding a rounded period, so they do not drift. Pure logic.

#include <cstdint>

namespace host {

class RefreshGrid {
 public:
  // Further behind than this and the missed refreshes are dropped, not caught up.
  static constexpr uint64_t kMaxLateFrames = 3;

  uint64_t next_deadline_us() const;
  bool due(uint64_t now_us) const { return now_us >= next_deadline_us(); }
  // A refresh was shown; `now_us` is the time after it. Moves to the next slot of
  // the grid, or to the first slot after now when far behind.
  void presented(uint64_t now_us);

 private:
  uint64_t next_frame_ = 0;
};

}  // namespace host
