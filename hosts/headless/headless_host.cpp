#include "hosts/headless/headless_host.h"

namespace host {

void HeadlessHost::key_test(pc::Machine& machine) { session_.begin_frame(machine); }

void HeadlessHost::delay_ms(pc::Machine& machine, uint32_t ms) {
  (void)machine;
  clock_us_ += static_cast<uint64_t>(ms) * 1000;
}

void HeadlessHost::idle_until_us(pc::Machine& machine, uint64_t until_us) {
  (void)machine;
  if (until_us > clock_us_) clock_us_ = until_us;
}

}  // namespace host
