/*
 * Each delay's lateness, kept by ended(), is taken off the next deadline, within limits.
 */
#include "hosts/web/delay_deadlines.h"

#include <algorithm>

namespace host {

uint64_t DelayDeadlines::deadline_us(uint64_t now_us, uint64_t duration_us) const {
  int64_t make_up_us = std::clamp(late_us_, -kMaxMakeUpUs, kMaxMakeUpUs);
  // Last wake 1,200 late, 10,000 asked for at 20,000: the deadline is 28,800.
  int64_t deadline = static_cast<int64_t>(now_us + duration_us) - make_up_us;
  return static_cast<uint64_t>(std::max<int64_t>(deadline, 0));
}

void DelayDeadlines::ended(uint64_t deadline_us, uint64_t now_us) {
  // Replaced, not summed: a deadline from deadline_us() already allows for earlier lateness.
  late_us_ = static_cast<int64_t>(now_us) - static_cast<int64_t>(deadline_us);
}

}  // namespace host
