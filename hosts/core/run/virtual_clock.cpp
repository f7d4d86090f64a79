/*
 * Waits add to a counter instead of sleeping, then offer the refreshes they passed.
 */
#include "hosts/core/run/virtual_clock.h"

namespace host {

void VirtualClockHost::delay_ms(pc::Machine& machine, uint32_t ms) {
  clock_us_ += static_cast<uint64_t>(ms) * 1000;
  present_due_refreshes(machine);
}

void VirtualClockHost::idle_until_us(pc::Machine& machine, uint64_t until_us) {
  // A time already gone by leaves the clock alone: it never runs backwards.
  if (until_us > clock_us_) clock_us_ = until_us;
  present_due_refreshes(machine);
}

void VirtualClockHost::skip_us(uint64_t us) {
  clock_us_ += us;
  next_refresh_ = pc::RefreshTiming::at_us(clock_us_) + 1;
}

}  // namespace host
