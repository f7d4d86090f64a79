#pragma once
// The headless host: no window, no devices, the virtual clock that a wait simply moves
// on (hosts/core/run/virtual_clock.h), so a run goes as fast as the machine allows.
// Input comes only from a demo. The display it does not have refreshes on that clock
// too, 70 times a second: a capture of the run sees what a real display would have
// shown.

#include "hosts/core/run/session.h"
#include "hosts/core/run/virtual_clock.h"

namespace host {

class HeadlessHost : public VirtualClockHost {
 public:
  explicit HeadlessHost(Session& session) : session_(session) {}

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override;

 private:
  // Every refresh the clock has reached shows the picture as it stands now.
  void present_due_refreshes(const pc::Machine& machine) override;

  Session& session_;
};

}  // namespace host
