#pragma once
// The headless host: no window, no devices, a virtual clock that a wait simply moves
// on, so a run goes as fast as the machine allows. Input comes only from a demo. The
// display it does not have refreshes on that clock too, 70 times a second: a capture
// of the run sees what a real display would have shown.

#include <cstdint>

#include "hosts/core/run/session.h"
#include "platform/host.h"

namespace host {

class HeadlessHost : public pc::Host {
 public:
  explicit HeadlessHost(Session& session) : session_(session) {}

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override;
  uint64_t now_us() override { return clock_us_; }
  void delay_ms(pc::Machine& machine, uint32_t ms) override;
  void idle_until_us(pc::Machine& machine, uint64_t until_us) override;

 private:
  // Every refresh the clock has reached shows the picture as it stands now.
  void present_due_refreshes(const pc::Machine& machine);

  Session& session_;
  uint64_t clock_us_ = 0;
  uint64_t next_refresh_ = 0;
};

}  // namespace host
