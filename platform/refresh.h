#pragma once
// Mode 13h's display timing, the one clock every picture follows: the VGA refreshes
// the screen 70 times a second, and input status bit 3 is set for the retrace at the
// start of each refresh. The status port, the window's pacing, the page and the GIF
// all count refreshes on this grid. Times are microseconds of the platform clock
// since switch-on; refresh n starts at the first whole microsecond at or after
// n / 70 s, so the grid never drifts however long a run goes.

#include <cstdint>

namespace pc {

struct RefreshTiming {
  static constexpr uint64_t kRefreshHz = 70;  // mode 13h: 400 lines at 31.5 kHz
  static constexpr uint64_t kRetraceUs = 64;  // two scan lines of 31.8 us
  static constexpr uint64_t kUsPerSecond = 1'000'000;

  // When refresh `refresh` starts.
  static constexpr uint64_t start_us(uint64_t refresh) {
    return (refresh * kUsPerSecond + kRefreshHz - 1) / kRefreshHz;
  }
  // The refresh on screen at `t_us`: whole microseconds below start_us(n + 1) are all
  // below (n + 1) / 70 s, so rounding down here agrees with rounding up there.
  static constexpr uint64_t at_us(uint64_t t_us) { return t_us * kRefreshHz / kUsPerSecond; }
  static constexpr bool in_retrace(uint64_t t_us) {
    return t_us < start_us(at_us(t_us)) + kRetraceUs;
  }
  // The last time at or before t_us at which bit 3 changed.
  static constexpr uint64_t last_edge_us(uint64_t t_us) {
    uint64_t start = start_us(at_us(t_us));
    return t_us < start + kRetraceUs ? start : start + kRetraceUs;
  }
  // The first time after t_us at which bit 3 changes.
  static constexpr uint64_t next_edge_us(uint64_t t_us) {
    uint64_t refresh = at_us(t_us);
    uint64_t retrace_end = start_us(refresh) + kRetraceUs;
    return t_us < retrace_end ? retrace_end : start_us(refresh + 1);
  }
};

}  // namespace pc
