/*
 * Keeps the one run context and the null host it points to before a run begins and after it ends.
 */
#include "platform/run_context.h"

namespace pc {

namespace {
NullHost g_null_host;

RunContext make_run_context() {
  RunContext context;
  context.host = &g_null_host;
  return context;
}

RunContext g_run = make_run_context();
}  // namespace

std::optional<EndReason> NullHost::key_test(Machine& machine) {
  (void)machine;
  return std::nullopt;
}

void NullHost::delay_ms(Machine& machine, uint32_t ms) {
  (void)machine;
  clock_us_ += static_cast<uint64_t>(ms) * 1000;
}

void NullHost::idle_until_us(Machine& machine, uint64_t until_us) {
  (void)machine;
  if (until_us > clock_us_) clock_us_ = until_us;
}

RunContext& run() { return g_run; }
NullHost& null_host() { return g_null_host; }

// Only the address is kept, so `host` must live until end_of_run(); data_dirs and text_out carry
// over.
void begin_run(Host& host) {
  RunContext& r = run();
  r.host = &host;
  r.frames_begun = 0;
  r.readings = FrameReadings{};
  // Otherwise the first status poll would be compared with a time from the previous host's clock.
  r.last_status_read_us.reset();
}

void end_of_run() { run().host = &g_null_host; }

}  // namespace pc
