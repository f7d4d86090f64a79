#pragma once
// When each of the game's delays on the page should end. A browser timer wakes a
// millisecond or so off the moment asked for, a little differently every time. A
// delay that counted from when it was called would lose that lateness every frame (the
// game's 10 ms a frame would come to 11 and more); here each delay counts from when the
// last one should have ended, so the deadlines stay absolute on that reckoning and a
// run of delays keeps its average length. Pure: the clock is handed in.

#include <cstdint>

namespace host {

class DelayDeadlines {
 public:
  // At most this much of a late (or early) wake is made up by the next delay, so that
  // a long stall (a hidden tab, a busy machine) is not caught up in a rush.
  static constexpr int64_t kMaxMakeUpUs = 5'000;

  // The moment a delay of `duration_us` asked for at `now_us` should end.
  uint64_t deadline_us(uint64_t now_us, uint64_t duration_us) const;
  // The delay that should have ended at `deadline_us` ended at `now_us`.
  void ended(uint64_t deadline_us, uint64_t now_us);

 private:
  int64_t late_us_ = 0;  // how far after its deadline the last delay ended
};

}  // namespace host
