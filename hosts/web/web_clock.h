#pragma once
// The page's time: the browser's monotonic clock (performance.now), counted from the
// moment the clock was made, and waits on the browser's timers. A wait gives the page
// back to the browser, so its events run and its pictures are drawn while the game
// waits; nothing spins.

#include <cstdint>

namespace host {

class WebClock {
 public:
  // A timer wakes up to a few milliseconds off; a delay makes up at most this much of
  // the last one's error, so a long stall (a hidden tab) is not caught up in a rush.
  static constexpr int64_t kMaxMakeUpUs = 5'000;

  WebClock();
  uint64_t now_us() const;

  // Returns at about `deadline_us` (one timer, rounded to the millisecond), or at once
  // if it has passed.
  void sleep_until_us(uint64_t deadline_us);

  // The C library's delay(): `duration_us` from when the last delay should have
  // ended, not from when its timer happened to wake. Each deadline is absolute on that
  // reckoning, so a late timer shortens the next delay and a run of delays keeps its
  // average length (the game's 10 ms a frame), where counting from now would lose a
  // timer's lateness every frame.
  void delay_us(uint64_t duration_us);

 private:
  double origin_ms_;
  int64_t late_us_ = 0;  // how far after its deadline the last delay returned
};

}  // namespace host
