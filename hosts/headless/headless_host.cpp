#include "hosts/headless/headless_host.h"

#include "platform/vga.h"

namespace host {

void HeadlessHost::key_test(pc::Machine& machine) {
  show_refreshes(machine);
  session_.begin_frame(machine);
}

void HeadlessHost::delay_ms(pc::Machine& machine, uint32_t ms) {
  clock_us_ += static_cast<uint64_t>(ms) * 1000;
  show_refreshes(machine);
}

void HeadlessHost::idle_until_us(pc::Machine& machine, uint64_t until_us) {
  if (until_us > clock_us_) clock_us_ = until_us;
  show_refreshes(machine);
}

void HeadlessHost::show_refreshes(const pc::Machine& machine) {
  if (!session_.capturing()) return;
  while (pc::RetraceTiming::frame_start_us(next_refresh_) <= clock_us_) {
    session_.refreshed(next_refresh_++, machine);
  }
}

}  // namespace host
