#pragma once
// A busy session, the input every figure here is measured under: the mouse sweeps the
// ship to and fro across its box without ever resting on a bound, the left button goes
// down for one frame in six (so three shots are nearly always in flight), and the first
// frame types D, so the stars jitter for the whole run.

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace bench {

// The same input repeats after this many frames (the two sweeps and the clicks).
inline constexpr uint64_t kBusyPeriod = 720;

// What the game reads in frame `frame` (0 is the first) of a busy session.
pc::FrameReadings busy_frame(uint64_t frame);

// Writes a busy session of `frames` frames as a demo file; false when it cannot.
bool write_busy_demo(const std::string& path, uint64_t frames, int64_t time_s);

}  // namespace bench
