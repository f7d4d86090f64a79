/*
 * Moves a virtual clock forward by the length of each wait, then hands the session every refresh
 * that the new time has reached.
 */
#include "hosts/headless/headless_host.h"

#include "platform/refresh.h"

namespace host {

std::optional<pc::EndReason> HeadlessHost::key_test(pc::Machine& machine) {
  present_due_refreshes(machine);
  return session_.begin_frame(machine, std::nullopt).end;
}

void HeadlessHost::delay_ms(pc::Machine& machine, uint32_t ms) {
  // Widened before multiplying: from 4,294,968 ms up, the product would overflow 32 bits.
  clock_us_ += static_cast<uint64_t>(ms) * 1000;
  present_due_refreshes(machine);
}

void HeadlessHost::idle_until_us(pc::Machine& machine, uint64_t until_us) {
  // A time already past leaves the clock where it is.
  if (until_us > clock_us_) clock_us_ = until_us;
  present_due_refreshes(machine);
}

void HeadlessHost::present_due_refreshes(const pc::Machine& machine) {
  if (!session_.capturing()) return;
  while (pc::RefreshTiming::start_us(next_refresh_) <= clock_us_) {
    session_.present(next_refresh_++, machine);
  }
}

}  // namespace host
