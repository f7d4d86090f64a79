#pragma once
// A busy session, the input every figure here is measured under: the mouse sweeps the
// ship to and fro across its box without ever resting on a bound, the left button goes
// down for one frame in six (so three shots are nearly always in flight), and the first
// frame types D, so the stars jitter for the whole run.

#include <cstdint>
#include <string>

#include "hosts/core/run/virtual_clock.h"
#include "platform/machine.h"

namespace bench {

// The same input repeats after this many frames (the two sweeps and the clicks).
inline constexpr uint64_t kBusyPeriod = 720;

// What the game reads in frame `frame` (0 is the first) of a busy session.
pc::FrameReadings busy_frame(uint64_t frame);

// A host with the virtual clock and nothing else (hosts/core/run/virtual_clock.h): the
// waits cost no time, no refresh is shown. Subclasses decide at each key test what to
// keep and when to stop, then feed the frame with feed_busy().
class BusyHost : public host::VirtualClockHost {
 protected:
  // Hands the machine what the game reads in `frame` of a busy session.
  static void feed_busy(pc::Machine& machine, uint64_t frame);
};

// Writes a busy session of `frames` frames as a demo file; false when it cannot.
bool write_busy_demo(const std::string& path, uint64_t frames, int64_t time_s);

}  // namespace bench
