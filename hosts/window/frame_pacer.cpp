#include "hosts/window/frame_pacer.h"

namespace host {

void FramePacer::presented(int64_t now_ns) {
  ++next_frame_;
  if (now_ns - next_deadline_ns() > deadline_ns(kMaxLateFrames)) {
    // Rejoin the grid rather than showing the same picture several times in a row.
    next_frame_ = now_ns * kFramesPerSecond / kNsPerSecond;
    while (next_deadline_ns() <= now_ns) ++next_frame_;
  }
}

void FramePacer::wait_until(int64_t until_ns, Hooks& hooks) {
  for (;;) {
    hooks.pump_events();
    int64_t present_ns = next_deadline_ns();
    if (present_ns > until_ns) break;
    hooks.sleep_until_ns(present_ns);
    hooks.present();
    presented(hooks.now_ns());
  }
  hooks.sleep_until_ns(until_ns);
}

}  // namespace host
