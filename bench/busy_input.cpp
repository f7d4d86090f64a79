#include "bench/busy_input.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace bench {

namespace {

// Counts are cosines, so the ship's place is a sine: across +-7.6 of the +-8 box
// sideways (20 mickeys at the peak, 240 frames a sweep) and +-2.9 of +-4 up and down
// (10 mickeys, 180 frames). The rounded cosine sums to zero over a sweep: no drift.
std::array<pc::FrameReadings, kBusyPeriod> make_period() {
  std::array<pc::FrameReadings, kBusyPeriod> period{};
  for (uint64_t i = 0; i < kBusyPeriod; ++i) {
    double t = 2.0 * std::numbers::pi * static_cast<double>(i);
    period[i].dx = static_cast<int16_t>(std::lround(20.0 * std::cos(t / 240.0)));
    period[i].dy = static_cast<int16_t>(std::lround(10.0 * std::cos(t / 180.0)));
    period[i].buttons = i % 6 == 0 ? pc::kLeftButton : 0;
  }
  return period;
}

const std::array<pc::FrameReadings, kBusyPeriod> kPeriod = make_period();

}  // namespace

pc::FrameReadings busy_frame(uint64_t frame) {
  pc::FrameReadings readings = kPeriod[frame % kBusyPeriod];
  if (frame == 0) readings.key = 'd';
  return readings;
}

bool write_busy_demo(const std::string& path, uint64_t frames, int64_t time_s) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  std::fprintf(file, "brombel-demo 1\ntime %lld\n", static_cast<long long>(time_s));
  for (uint64_t i = 0; i < frames; ++i) {
    pc::FrameReadings r = busy_frame(i);
    std::fprintf(file, "%d %d %d %d\n", r.key, r.dx, r.dy, r.buttons);
  }
  return std::fclose(file) == 0;
}

void BusyHost::feed_busy(pc::Machine& machine, uint64_t frame) {
  pc::FrameReadings input = busy_frame(frame);
  machine.keyboard.clear();
  if (input.key != 0) machine.keyboard.push(pc::KeyStroke{input.key, 0});
  machine.mouse.set_motion(input.dx, input.dy);
  machine.mouse.set_buttons(input.buttons);
}

}  // namespace bench
