#pragma once
// The clock and display of a host that runs as fast as the machine allows: a wait
// simply moves the clock on, so a run costs no time of its own, and the display that
// such a host does not have refreshes on that clock, 70 times a second
// (platform/refresh.h), so that a capture sees what a real display would have shown.
// The headless host, the page's GIF replay and the benchmarks all run on it.

#include <cstdint>

#include "platform/host.h"
#include "platform/refresh.h"

namespace host {

class VirtualClockHost : public pc::Host {
 public:
  uint64_t now_us() final { return clock_us_; }
  void delay_ms(pc::Machine& machine, uint32_t ms) final;
  void idle_until_us(pc::Machine& machine, uint64_t until_us) final;

 protected:
  // After every wait, with the clock moved on: where a host that shows the display
  // presents the refreshes due (each_refresh_reached). Nothing by default.
  virtual void present_due_refreshes(const pc::Machine& machine) { (void)machine; }

  // Hands `show` each refresh the clock has reached and none was handed before, in
  // order.
  template <typename Show>
  void each_refresh_reached(Show&& show) {
    while (pc::RefreshTiming::start_us(next_refresh_) <= clock_us_) show(next_refresh_++);
  }

  // The refresh each_refresh_reached() hands out next.
  uint64_t next_refresh() const { return next_refresh_; }

  // Moves the clock on by `us` at once, as if every frame in it had been played: the
  // refreshes in it go by unshown.
  void skip_us(uint64_t us);

 private:
  uint64_t clock_us_ = 0;
  uint64_t next_refresh_ = 0;
};

}  // namespace host
