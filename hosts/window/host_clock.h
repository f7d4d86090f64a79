#pragma once
// The window host's time: the monotonic clock, counted from the moment the host was
// made, and sleeps that end at an absolute moment of it.

#include <cstdint>

namespace host {

class HostClock {
 public:
  HostClock();
  uint64_t now_us() const;
  // Sleeps until `deadline_us` (or returns at once if it has passed). Absolute, so a
  // late wake-up is never added to the next sleep.
  void sleep_until_us(uint64_t deadline_us) const;

 private:
  int64_t origin_ns_;  // on CLOCK_MONOTONIC
};

}  // namespace host
