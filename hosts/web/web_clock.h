#pragma once
// The page's time: the browser's monotonic clock (performance.now), counted from the
// moment the clock was made, and waits on the browser's timers. A wait gives the page
// back to the browser, so its events run and its pictures are drawn while the game
// waits; nothing spins.

#include <cstdint>

#include "hosts/web/delay_deadlines.h"

namespace host {

class WebClock {
 public:
  WebClock();
  uint64_t now_us() const;

  // Returns at about `deadline_us` (one timer, rounded to the millisecond), or at once
  // if it has passed.
  void sleep_until_us(uint64_t deadline_us);

  // The C library's delay(): `duration_us` from when the last delay should have
  // ended, not from when its timer happened to wake (delay_deadlines.h).
  void delay_us(uint64_t duration_us);

 private:
  double origin_ms_;
  DelayDeadlines delays_;
};

}  // namespace host
