#pragma once
// The run beside the machine: which host the PC is put on and what the run has seen
// so far. The devices live in Machine and are power-cycled with it; this wiring and
// bookkeeping is the run's, and outlives a power cycle.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace pc {

// What the game read in one frame: the key inkey handed it, the counts mousem
// handed it, the buttons bstatus handed it.
struct FrameReadings {
  uint8_t key = 0;
  int16_t dx = 0;
  int16_t dy = 0;
  uint16_t buttons = 0;
};

// A host for a machine nobody put anywhere: no input, and a clock that a wait moves
// on, so nothing the platform does ever waits for ever.
class NullHost final : public Host {
 public:
  std::optional<EndReason> key_test(Machine& machine) override;
  uint64_t now_us() override { return clock_us_; }
  void delay_ms(Machine& machine, uint32_t ms) override;
  void idle_until_us(Machine& machine, uint64_t until_us) override;

 private:
  uint64_t clock_us_ = 0;
};

struct RunContext {
  Host* host = nullptr;  // never null once set up: the null host when no other is

  // Frames are counted at the key test that opens each one.
  uint64_t frames_begun = 0;
  FrameReadings readings;  // of the frame begun last

  // When the status port was last read, so a poll that cannot see a change waits.
  std::optional<uint64_t> last_status_read_us;

  // Folders searched for a file the working directory lacks (read-only opens only).
  std::vector<std::string> data_dirs;
  // The terminal the text console of mode 3 writes to; null for a run nobody watches.
  FILE* text_out = stdout;
};

RunContext& run();
NullHost& null_host();

// A new run on `host`: the frame count and readings start again; the host stays
// installed until end_of_run().
void begin_run(Host& host);
void end_of_run();

// The platform clock: the host's.
inline uint64_t now_us() { return run().host->now_us(); }

}  // namespace pc
