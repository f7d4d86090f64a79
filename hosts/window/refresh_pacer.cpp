/*
 * Keeps only the number of the next refresh and derives its deadline from that. Each present must
 * be followed by presented(), which advances the number, or wait_until would keep showing the same
 * refresh.
 */
#include "hosts/window/refresh_pacer.h"

#include "platform/refresh.h"

namespace host {

using pc::RefreshTiming;

uint64_t RefreshPacer::next_deadline_us() const { return RefreshTiming::start_us(next_refresh_); }

void RefreshPacer::presented(uint64_t now_us) {
  ++next_refresh_;
  // start_us(kMaxLateRefreshes) serves here as a length of time. If refresh 4 was just shown and
  // now lies in refresh 9, 5 is too late and 10 comes next.
  if (now_us > next_deadline_us() + RefreshTiming::start_us(kMaxLateRefreshes)) {
    // Rejoin the grid rather than showing the same picture several times in a row.
    next_refresh_ = RefreshTiming::at_us(now_us) + 1;
  }
}

bool RefreshPacer::present_if_due(Hooks& hooks) {
  if (!due(hooks.now_us())) return false;
  hooks.present();
  presented(hooks.now_us());
  return true;
}

void RefreshPacer::wait_until(uint64_t until_us, Hooks& hooks) {
  for (;;) {
    hooks.pump_events();
    uint64_t present_us = next_deadline_us();
    if (present_us > until_us) break;
    hooks.sleep_until_us(present_us);
    hooks.present();
    presented(hooks.now_us());
  }
  hooks.sleep_until_us(until_us);
}

void RefreshPacer::wait_after_drawing(uint64_t until_us, Hooks& hooks) {
  if (next_deadline_us() <= until_us) {
    hooks.present();
    presented(hooks.now_us());
  }
  wait_until(until_us, hooks);
}

}  // namespace host
