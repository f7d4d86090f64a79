/*
 * Passes due refreshes to the session's sinks.
 */
#include "hosts/headless/headless_host.h"

namespace host {

std::optional<pc::EndReason> HeadlessHost::key_test(pc::Machine& machine) {
  // Comes before begin_frame, so that these refreshes show the machine before the demo's next
  // input.
  present_due_refreshes(machine);
  return session_.begin_frame(machine, std::nullopt).end;
}

void HeadlessHost::present_due_refreshes(const pc::Machine& machine) {
  if (!session_.capturing()) return;
  each_refresh_reached([&](uint64_t refresh) { session_.present(refresh, machine); });
}

}  // namespace host
