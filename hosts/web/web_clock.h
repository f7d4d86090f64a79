#pragma once
// The page's time: the browser's monotonic clock (performance.now), counted from the
// moment the clock was made, and waits that end at an absolute moment of it. A wait
// gives the page back to the browser, so its events run while the game waits.

#include <cstdint>

namespace host {

class WebClock {
 public:
  WebClock();
  uint64_t now_us() const;
  // Returns at `deadline_us`, or at once if it has passed. Timers carry the long part
  // of a wait; the last few milliseconds, which a timer would overshoot, pass in
  // short turns of the browser's event loop.
  void sleep_until_us(uint64_t deadline_us) const;

 private:
  double origin_ms_;
};

}  // namespace host
