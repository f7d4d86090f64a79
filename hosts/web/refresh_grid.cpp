#include "hosts/web/refresh_grid.h"

#include "platform/vga.h"

namespace host {

uint64_t RefreshGrid::next_deadline_us() const {
  return pc::RetraceTiming::frame_start_us(next_frame_);
}

void RefreshGrid::presented(uint64_t now_us) {
  ++next_frame_;
  if (now_us > next_deadline_us() + pc::RetraceTiming::frame_start_us(kMaxLateFrames)) {
    // Rejoin the grid rather than showing the same picture several times in a row.
    next_frame_ = pc::RetraceTiming::frame_at_us(now_us);
    while (next_deadline_us() <= now_us) ++next_frame_;
  }
}

}  // namespace host
